object serialForm: TserialForm
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Atrelle Config Tool (V1.0) '
  ClientHeight = 400
  ClientWidth = 424
  Color = clBtnFace
  Constraints.MaxHeight = 640
  Constraints.MaxWidth = 998
  Constraints.MinHeight = 225
  Constraints.MinWidth = 313
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -16
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  HorzScrollBar.Visible = False
  VertScrollBar.Visible = False
  OldCreateOrder = False
  Position = poDesktopCenter
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 20
  object gbPC: TGroupBox
    Left = 8
    Top = 0
    Width = 321
    Height = 249
    TabOrder = 0
    Font.Charset = CHINESEBIG5_CHARSET
    Font.Color = clBlack
    Font.Height = -12
    Font.Name = '@'#26032#32048#26126#39636
    Font.Style = []
    ParentFont = False
    object Label1: TLabel
      Left = 26
      Top = 31
      Width = 80
      Height = 12
      Caption = 'Connect Port :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object Label2: TLabel
      Left = 112
      Top = 32
      Width = 24
      Height = 12
      Caption = 'COM'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object edPort: TEdit
      Left = 152
      Top = 29
      Width = 81
      Height = 20
      TabOrder = 0
      Text = '1'
    end
    object Label3: TLabel
      Left = 26
      Top = 69
      Width = 64
      Height = 12
      Caption = 'BaudRate :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object cbBaudRate: TComboBox
      Left = 112
      Top = 66
      Width = 121
      Height = 20
      ItemHeight = 12
      ItemIndex = 7
      TabOrder = 1
      Text = '115200'
      Items.Strings = (
        '1200'
        '2400'
        '4800'
        '9600'
        '19200'
        '38400'
        '57600'
        '115200'
        '230400'
        '460800')
    end
    object Label11: TLabel
      Left = 26
      Top = 109
      Width = 64
      Height = 12
      Caption = 'Stop Bits :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object cbStopBits: TComboBox
      Left = 112
      Top = 106
      Width = 121
      Height = 20
      ItemHeight = 12
      ItemIndex = 0
      TabOrder = 2
      Text = '1'
      Items.Strings = (
        '1'
        '2')
    end
    object Label12: TLabel
      Left = 26
      Top = 149
      Width = 80
      Height = 12
      Caption = 'UART Parity :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object cbParity: TComboBox
      Left = 112
      Top = 145
      Width = 121
      Height = 20
      ItemHeight = 12
      ItemIndex = 0
      TabOrder = 3
      Text = 'None'
      Items.Strings = (
        'None'
        'Even'
        'Odd')
    end
    object shStatus: TShape
      Left = 13
      Top = 176
      Width = 49
      Height = 25
      Brush.Color = clBtnFace
      Pen.Color = clBtnFace
      Shape = stCircle
    end
    object countdownLabel: TLabel
      Left = 24
      Top = 181
      Width = 21
      Height = 21
      Alignment = taCenter
      AutoSize = False
      Caption = ''
      Transparent = False
      Visible = False
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -16
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
    end
    object btnConnect: TBitBtn
      Left = 104
      Top = 176
      Width = 89
      Height = 33
      Caption = 'CONNECT'
      TabOrder = 4
      OnClick = btnConnectClick
      Kind = bkRetry
    end
    object btnDisconnect: TBitBtn
      Left = 200
      Top = 176
      Width = 105
      Height = 33
      Caption = 'DISCONNECT'
      Enabled = False
      TabOrder = 5
      OnClick = btnDisconnectClick
      Kind = bkCancel
    end
    object connectingLabel: TLabel
      Left = 24
      Top = 216
      Width = 81
      Height = 20
      AutoSize = False
      Caption = 'Connecting'
      Visible = False
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -16
      Font.Name = #26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object dotLabel: TLabel
      Left = 104
      Top = 214
      Width = 193
      Height = 20
      AutoSize = False
      Caption = ''
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -19
      Font.Name = #26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
  end
  object gbDevice: TGroupBox
    Left = 8
    Top = 300
    Width = 385
    Height = 329
    TabOrder = 1
    Visible = False
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -21
    Font.Name = 'Times New Roman'
    Font.Style = []
    ParentFont = False
    object GroupBox1: TGroupBox
      Left = 16
      Top = 24
      Width = 105
      Height = 81
      Caption = 'Device Mode'
      TabOrder = 0
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
      object rbMaster: TRadioButton
        Left = 8
        Top = 21
        Width = 89
        Height = 17
        Caption = 'Master'
        Enabled = False
        TabOrder = 0
      end
      object rbSlave: TRadioButton
        Left = 8
        Top = 48
        Width = 89
        Height = 17
        Caption = 'Slave'
        Enabled = False
        TabOrder = 0
      end
    end
    object GroupBox2: TGroupBox
      Left = 144
      Top = 24
      Width = 105
      Height = 81
      Caption = 'Discoverable'
      TabOrder = 0
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
      object rbDisE: TRadioButton
        Left = 8
        Top = 21
        Width = 89
        Height = 17
        Caption = 'Enable'
        Enabled = False
        TabOrder = 0
      end
      object rbDisD: TRadioButton
        Left = 8
        Top = 48
        Width = 89
        Height = 17
        Caption = 'Disable'
        Enabled = False
        TabOrder = 0
      end
    end
    object GroupBox3: TGroupBox
      Left = 272
      Top = 24
      Width = 105
      Height = 81
      Caption = 'Auto ReConnect'
      TabOrder = 0
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
      object rbACE: TRadioButton
        Left = 8
        Top = 21
        Width = 89
        Height = 17
        Caption = 'Enable'
        Enabled = False
        TabOrder = 0
      end
      object rbACD: TRadioButton
        Left = 8
        Top = 48
        Width = 89
        Height = 17
        Caption = 'Disable'
        Enabled = False
        TabOrder = 0
      end
    end
    object Label5: TLabel
      Left = 16
      Top = 128
      Width = 120
      Height = 12
      Caption = 'Local Mac Address :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object edLocalBD: TEdit
      Left = 144
      Top = 123
      Width = 209
      Height = 23
      Enabled = False
      TabOrder = 0
      Font.Charset = ANSI_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'Times New Roman'
      Font.Style = []
      ParentFont = False
      ReadOnly = True
    end
    object Label7: TLabel
      Left = 16
      Top = 169
      Width = 128
      Height = 12
      Caption = 'Local Device PinCode :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object edLocalPC: TEdit
      Left = 144
      Top = 165
      Width = 209
      Height = 23
      Enabled = False
      TabOrder = 0
      Font.Charset = ANSI_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'Times New Roman'
      Font.Style = []
      ParentFont = False
      OnChange = edLocalPCChange
    end
    object Label6: TLabel
      Left = 16
      Top = 201
      Width = 120
      Height = 12
      Caption = 'Local Device Name :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object edLocalDN: TEdit
      Left = 144
      Top = 197
      Width = 209
      Height = 23
      Enabled = False
      TabOrder = 0
      Font.Charset = ANSI_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'Times New Roman'
      Font.Style = []
      ParentFont = False
      OnChange = edLocalDNChange
    end
    object Label8: TLabel
      Left = 16
      Top = 241
      Width = 120
      Height = 12
      Caption = 'Remote Device Mac :'
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object edRemoteBD: TEdit
      Left = 144
      Top = 237
      Width = 209
      Height = 23
      Enabled = False
      TabOrder = 0
      Font.Charset = ANSI_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'Times New Roman'
      Font.Style = []
      ParentFont = False
      OnChange = edRemoteBDChange
    end
    object btnAdvance: TBitBtn
      Left = 24
      Top = 280
      Width = 89
      Height = 33
      Caption = 'ADVANCE'
      TabOrder = 1
      OnClick = btnAdvanceClick
      Kind = bkIgnore
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object btnSet: TBitBtn
      Left = 184
      Top = 280
      Width = 73
      Height = 33
      Caption = 'SET'
      TabOrder = 2
      OnClick = btnSetClick
      Kind = bkOK
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
    object btnClose: TBitBtn
      Left = 280
      Top = 280
      Width = 73
      Height = 33
      Caption = 'CLOSE'
      TabOrder = 3
      OnClick = btnCloseClick
      Kind = bkNo
      Font.Charset = CHINESEBIG5_CHARSET
      Font.Color = clBlack
      Font.Height = -12
      Font.Name = '@'#26032#32048#26126#39636
      Font.Style = []
      ParentFont = False
    end
  end
  object hUR: TEdit
    Left = 32
    Top = 560
    Width = 137
    Height = 28
    TabStop = False
    Text = ''
  end
  object hUS: TEdit
    Left = 176
    Top = 560
    Width = 97
    Height = 28
    TabStop = False
    Text = ''
  end
  object hUP: TEdit
    Left = 280
    Top = 560
    Width = 89
    Height = 28
    TabStop = False
    Text = ''
  end
  object mTimer: TTimer
    Enabled = False
    Interval = 100
    OnTimer = mTimerTimer
    Left = 8
    Top = 8
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 100
    OnTimer = Timer1Timer
    Left = 8
    Top = 8
  end
  object dotTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = dotTimerTimer
    Left = 8
    Top = 8
  end
  object Timer2: TTimer
    Enabled = False
    Interval = 300
    OnTimer = Timer2Timer
    Left = 8
    Top = 8
  end
  object tReboot: TTimer
    Enabled = False
    Interval = 300
    OnTimer = tRebootTimer
    Left = 8
    Top = 8
  end
end

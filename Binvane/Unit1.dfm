object Form1: TForm1
  Left = 296
  Top = 268
  Width = 795
  Height = 578
  BorderIcons = [biSystemMenu, biMinimize]
  Caption = 'Zelkor Serial Adapter Configuration '
  Color = clCaptionText
  Font.Charset = ANSI_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCanResize = FormCanResize
  OnCreate = FormCreate
  OnResize = FormResize
  PixelsPerInch = 120
  object Panel5: TPanel
    Left = 0
    Top = 0
    Width = 777
    Height = 100
    Align = alTop
    object Label2: TLabel
      Left = 30
      Top = 25
      Width = 64
      Height = 16
      Caption = 'COM Port'
    end
    object Label1: TLabel
      Left = 27
      Top = 59
      Width = 66
      Height = 16
      Caption = 'Baud Rate'
    end
    object rdCOM: TComboBox
      Left = 101
      Top = 20
      Width = 159
      Height = 24
      Style = csDropDown
      Text = 'COM1'
      Items.Strings = (
        'COM1'
        'COM2'
        'COM3'
        'COM4'
        'COM5'
        'COM6'
        'COM7'
        'COM8'
        'COM9'
        'COM10'
        'COM11')
    end
    object Com_Baud: TComboBox
      Left = 101
      Top = 59
      Width = 161
      Height = 24
      Style = csDropDown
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
        '460800'
        '921600'
        '1382400')
    end
    object ConnectBtn: TButton
      Left = 310
      Top = 20
      Width = 169
      Height = 30
      Caption = 'Connect'
      OnClick = ConnectBtnClick
    end
    object DisconnectBtn: TButton
      Left = 310
      Top = 59
      Width = 169
      Height = 31
      Caption = 'Disconnect'
      Enabled = False
      OnClick = DisconnectBtnClick
    end
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 510
    Width = 777
    Height = 23
    Panels = <
      item
        Width = 200
      end
      item
        Width = 200
      end
      item
        Width = 50
      end
      item
        Style = psOwnerDraw
        Width = 80
      end>
    OnDrawPanel = StatusBar1DrawPanel
  end
  object Panel4: TPanel
    Left = 0
    Top = 100
    Width = 11
    Height = 398
    Align = alLeft
    BevelOuter = bvNone
    Color = clWindow
  end
  object Panel9: TPanel
    Left = 767
    Top = 100
    Width = 10
    Height = 398
    Align = alRight
    BevelOuter = bvNone
    Color = clWindow
  end
  object Panel6: TPanel
    Left = 0
    Top = 498
    Width = 777
    Height = 12
    Align = alBottom
    BevelOuter = bvNone
    Color = clWindow
  end
  object CommandTest: TGroupBox
    Left = 11
    Top = 100
    Width = 756
    Height = 398
    Align = alClient
    Caption = 'Functions Set'
    object Panel2: TPanel
      Left = 2
      Top = 18
      Width = 216
      Height = 378
      Align = alLeft
      BevelOuter = bvNone
      Color = clWindow
      object ListBox2: TListBox
        Left = 15
        Top = 5
        Width = 183
        Height = 124
        ItemHeight = 16
        Items.Strings = (
          'Role'
          'Security'
          'Uart Configure'
          'Local Device Name'
          'Hardware Flow Control')
        OnClick = ListBox2Click
      end
    end
    object Panel3: TPanel
      Left = 218
      Top = 18
      Width = 11
      Height = 378
      Align = alLeft
      BevelOuter = bvNone
      Color = clWindow
    end
    object Panel8: TPanel
      Left = 743
      Top = 18
      Width = 11
      Height = 378
      Align = alRight
      BevelOuter = bvNone
      Color = clWindow
    end
    object FuncPnl: TPanel
      Left = 229
      Top = 18
      Width = 514
      Height = 378
      Align = alClient
      BevelOuter = bvNone
      Color = clWindow
      object Panel7: TPanel
        Left = 0
        Top = 368
        Width = 514
        Height = 10
        Align = alBottom
        BevelOuter = bvNone
        Color = clWindow
      end
      object P_Role: TPanel
        Left = 0
        Top = 0
        Width = 514
        Height = 368
        Color = clInfoBk
        Visible = False
        object Role_Master_RmtBd_Lb: TLabel
          Left = 39
          Top = 30
          Width = 127
          Height = 16
          Caption = 'Remote BD Address:'
        end
        object Role_Slave_RmtBd_Lb: TLabel
          Left = 59
          Top = 148
          Width = 127
          Height = 16
          Caption = 'Remote BD Address:'
        end
        object Role_Master_Rd: TRadioButton
          ParentColor = True
          Left = 10
          Top = 10
          Width = 139
          Height = 21
          Caption = 'Master'
          OnClick = Role_Master_RdClick
        end
        object Role_Master_RmtBd_Ed: TEdit
          Left = 41
          Top = 49
          Width = 226
          Height = 24
          MaxLength = 12
        end
        object Role_Slave_Rd: TRadioButton
          ParentColor = True
          Left = 10
          Top = 79
          Width = 139
          Height = 21
          Caption = 'Slave'
          Checked = True
          OnClick = Role_Slave_RdClick
        end
        object Role_Slave_Dis_Chk: TCheckBox
          ParentColor = True
          Left = 39
          Top = 98
          Width = 120
          Height = 21
          Caption = 'Discoverable'
        end
        object Role_Slave_RmtBd_Chk: TCheckBox
          ParentColor = True
          Left = 39
          Top = 128
          Width = 179
          Height = 21
          Caption = 'Remote BD Address Set'
          OnClick = Role_Slave_RmtBd_ChkClick
        end
        object Role_Slave_RmtBd_Ed: TEdit
          Left = 59
          Top = 167
          Width = 204
          Height = 24
          MaxLength = 12
        end
      end
      object P_Secure: TPanel
        Left = 0
        Top = 0
        Width = 514
        Height = 368
        Color = clInfoBk
        Font.Charset = ANSI_CHARSET
        Font.Color = clWindowText
        Font.Height = -13
        Font.Name = 'MS Sans Serif'
        Font.Style = []
        ParentFont = False
        Visible = False
        object Security_Pin_Lb: TLabel
          Left = 10
          Top = 59
          Width = 58
          Height = 16
          Caption = 'Pin Code:'
        end
        object Security_Chk: TCheckBox
          ParentColor = True
          Left = 10
          Top = 20
          Width = 139
          Height = 21
          Caption = 'Secure Connection'
          OnClick = Security_ChkClick
        end
        object Security_Pin_Ed: TEdit
          Left = 10
          Top = 79
          Width = 198
          Height = 24
          MaxLength = 12
        end
      end
      object P_UART: TPanel
        Left = 0
        Top = 0
        Width = 514
        Height = 368
        Color = clInfoBk
        Visible = False
        object Label13: TLabel
          Left = 20
          Top = 42
          Width = 64
          Height = 16
          Caption = 'Baud Rate'
        end
        object Label14: TLabel
          Left = 20
          Top = 81
          Width = 46
          Height = 16
          Caption = 'Stop Bit'
        end
        object Label15: TLabel
          Left = 20
          Top = 118
          Width = 52
          Height = 16
          Caption = 'Parity Bit'
        end
        object c_baudrate: TComboBox
          Left = 96
          Top = 37
          Width = 160
          Height = 24
          Style = csDropDownList
          Items.Strings = (
            ''
            '9600'
            '19200'
            '38400'
            '57600'
            '115200'
            '230400'
            '460800'
            '921600'
            '1382400')
        end
        object c_stop: TComboBox
          Left = 96
          Top = 79
          Width = 160
          Height = 24
          Style = csDropDownList
          Items.Strings = (
            'one'
            'two')
        end
        object c_parity: TComboBox
          Left = 96
          Top = 118
          Width = 160
          Height = 24
          Style = csDropDownList
          Items.Strings = (
            'None'
            'Odd'
            'Even')
        end
      end
      object P_Change_L_Name: TPanel
        Left = 0
        Top = 0
        Width = 514
        Height = 368
        Color = clInfoBk
        Visible = False
        object Device_Name: TLabel
          Left = 15
          Top = 30
          Width = 89
          Height = 16
          Caption = 'Device Name: '
        end
        object ch_name: TEdit
          Left = 17
          Top = 49
          Width = 246
          Height = 24
          MaxLength = 16
        end
      end
      object P_hw_flow: TPanel
        Left = 0
        Top = 0
        Width = 514
        Height = 368
        Color = clInfoBk
        Font.Charset = ANSI_CHARSET
        Font.Color = clWindowText
        Font.Height = -13
        Font.Name = 'MS Sans Serif'
        Font.Style = []
        ParentFont = False
        Visible = False
        object Hint_Hw_flow: TLabel
          Left = 16
          Top = 104
          Width = 3
          Height = 16
        end
        object Hw_flow_Chk: TCheckBox
          ParentColor = True
          Left = 18
          Top = 60
          Width = 171
          Height = 21
          Caption = 'Hardware Flow Control'
          OnClick = Security_ChkClick
        end
      end
      object Panel1: TPanel
        Left = 0
        Top = 0
        Width = 514
        Height = 368
        Caption = 'Please Select Function to Set'
        Color = clInfoBk
      end
    end
  end
  object Button5: TButton
    Left = 30
    Top = 283
    Width = 178
    Height = 33
    Caption = 'Save'
    Enabled = False
    OnClick = Button5Click
  end
  object TimerReadUart: TTimer
    Enabled = False
    OnTimer = TimerReadUartTimer
  end
end

object Form3: TForm3
  Left = 420
  Top = 320
  BorderIcons = []
  Caption = 'Device UART Configure (V1.0)'
  Height = 204
  Width = 280
  Color = clBtnFace
  Constraints.MaxHeight = 215
  Constraints.MaxWidth = 318
  Constraints.MinHeight = 200
  Constraints.MinWidth = 280
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesktopCenter
  OnActivate = FormActivate
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 21
    Width = 90
    Height = 13
    Caption = 'UART BaudRate :'
  end
  object Label2: TLabel
    Left = 16
    Top = 61
    Width = 90
    Height = 13
    Caption = 'UART Stop Bits :'
  end
  object Label3: TLabel
    Left = 16
    Top = 101
    Width = 90
    Height = 13
    Caption = 'UART Parity :'
  end
  object cbUR: TComboBox
    Left = 120
    Top = 16
    Width = 113
    Height = 20
    ItemHeight = 13
    ItemIndex = 7
    TabOrder = 0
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
  object cbUS: TComboBox
    Left = 120
    Top = 56
    Width = 113
    Height = 20
    ItemHeight = 13
    ItemIndex = 0
    TabOrder = 1
    Items.Strings = (
      '1'
      '2')
  end
  object cbUP: TComboBox
    Left = 120
    Top = 96
    Width = 113
    Height = 20
    ItemHeight = 13
    ItemIndex = 0
    TabOrder = 2
    Items.Strings = (
      'None'
      'Even'
      'Odd')
  end
  object btnOK: TBitBtn
    Left = 80
    Top = 136
    Width = 81
    Height = 25
    Caption = 'OK'
    Glyph = 'save'
    TabOrder = 3
    OnClick = btnOKClick
  end
  object btnClose: TBitBtn
    Left = 175
    Top = 136
    Width = 81
    Height = 25
    Caption = 'CLOSE'
    TabOrder = 4
    OnClick = btnCloseClick
    Kind = bkNo
  end
end

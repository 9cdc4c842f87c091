object progressForm: TprogressForm
  Left = 400
  Top = 300
  BorderIcons = []
  BorderStyle = bsSingle
  Caption = 'Wait ....'
  ClientHeight = 48
  ClientWidth = 332
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object pbSet: TProgressBar
    Left = 16
    Top = 8
    Width = 305
    Height = 25
    Min = 0
    Max = 100
    TabOrder = 0
  end
end

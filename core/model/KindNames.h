#pragma once
// The kind names that code outside a kind's own class compares or makes,
// exactly as books store them. A kind's own class names itself through
// these too, so that each text is written once.
#include <QStringView>

namespace lumora::kinds {

// Object model and books.
inline constexpr QStringView Placeholder = u"仮オブジェクト"; // stands in for an unknown kind
inline constexpr QStringView Book = u"ルモラブック";
inline constexpr QStringView Page = u"ルモラ頁";
inline constexpr QStringView SaveBook = u"保存ブック"; // the saved-pages book
inline constexpr QStringView PageClear = u"ページクリア";
inline constexpr QStringView PageProperty = u"ページプロパティ";
inline constexpr QStringView SysHolder = u"SysObjesホルダ";
inline constexpr QStringView PageControl = u"ページ制御";
inline constexpr QStringView PrintSet = u"印刷設定";
inline constexpr QStringView Thumbnail = u"サムネール";
inline constexpr QStringView Group = u"グループ";
inline constexpr QStringView Action = u"アクション";

// Text.
inline constexpr QStringView TextBox = u"文字編集";
inline constexpr QStringView SysText = u"Sys文字編集";
inline constexpr QStringView Memo = u"メモ";
inline constexpr QStringView Label = u"ラベル";
inline constexpr QStringView EditCell = u"編集セル";
inline constexpr QStringView TextTable = u"文字表";
inline constexpr QStringView Balloon = u"吹き出し";
inline constexpr QStringView PlaceCell = u"位取セル";

// Media and user parts.
inline constexpr QStringView Stamp = u"スタンプ";
inline constexpr QStringView Still = u"静止画";
inline constexpr QStringView Sound = u"音声";
inline constexpr QStringView ButtonSound = u"ボタンサウンド";
inline constexpr QStringView Movie = u"動画";
inline constexpr QStringView UserPart = u"オリジナル";
inline constexpr QStringView UserInput = u"オリジ入力";
inline constexpr QStringView UserOutput = u"オリジ出力";
inline constexpr QStringView UserCenter = u"User中心";
// The name a grouped selection takes in place of UserPart in its name.
inline constexpr QStringView GroupedPart = u"グループ化";

// Figures, teaching tools and programs.
inline constexpr QStringView GuideLine = u"基準線";
inline constexpr QStringView TapeDiagram = u"テープ図";
inline constexpr QStringView XYTapeDiagram = u"XYﾃｰﾌﾟ図";
inline constexpr QStringView Blocks = u"ブロック";
inline constexpr QStringView Cutter = u"オブジェ・カッター";
inline constexpr QStringView Animator = u"アニメ編集";
inline constexpr QStringView CopyPaste = u"コピー＆複数ペースト";
inline constexpr QStringView ShapeList = u"ACT図形リスト";
inline constexpr QStringView Launcher = u"ACTローンチ";
// The launcher's kind name in older books.
inline constexpr QStringView OldLauncher = u"ACTスターター";

// Presentation.
inline constexpr QStringView Conductor = u"伝送路";
inline constexpr QStringView Distributor = u"分配器";
inline constexpr QStringView Pin = u"留針";
inline constexpr QStringView TrayBoard = u"OBJ台";
inline constexpr QStringView Trace = u"トレース"; // the trace recorder

} // namespace lumora::kinds

#pragma once

// The class name of every tool window, declared once: the side bar asks for
// a window by it and each library registers its window under it.
namespace nw::windows {

inline constexpr char frmDailyDiary[] = "frmDailyDiary";
inline constexpr char frmFreeForm[] = "frmFreeForm";
inline constexpr char frmPublicDiary[] = "frmPublicDiary";
inline constexpr char frmBiography[] = "frmBiography";
inline constexpr char frmToDo[] = "frmToDo";
inline constexpr char frmStickyNotes[] = "frmStickyNotes";
inline constexpr char frmAddressBook[] = "frmAddressBook";
inline constexpr char frmEvents[] = "frmEvents";
inline constexpr char frmPasswords[] = "frmPasswords";
inline constexpr char frmBusiness[] = "frmBusiness";
inline constexpr char frmExpences[] = "frmExpences";
inline constexpr char frmInsurance[] = "frmInsurance";
inline constexpr char frmRecepies[] = "frmRecepies";
inline constexpr char frmWWWLink[] = "frmWWWLink";
inline constexpr char frmPhotoAlbum[] = "frmPhotoAlbum";
inline constexpr char frmIdeas[] = "frmIdeas";
inline constexpr char frmThoughts[] = "frmThoughts";
inline constexpr char frmIntresting[] = "frmIntresting";

// Dialogs the frame opens from its menus.
inline constexpr char frmExport[] = "frmExport";
inline constexpr char frmImport[] = "frmImport";
inline constexpr char frmOptions[] = "frmOptions";
// The daily diary's templates (Daily Diary → Template…).
inline constexpr char frmDiaryTemplate[] = "frmDiaryTemplate";

} // namespace nw::windows

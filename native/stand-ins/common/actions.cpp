/*
 * Holds fixed tables of the tool ids a request may name, the kinds of file and the menu entries,
 * and hands out the last two as read-only views. Each menu entry points at its kind, and the list
 * of kinds points at the same objects, so entries can be grouped by comparing addresses. The
 * tables are compile-time constants, so the returned spans stay valid for the whole run and no
 * call has to come first.
 */
#include "common/actions.h"

#include <algorithm>
#include <array>

namespace standin {
namespace {

using namespace std::string_view_literals;

// Wider than the menu: 23 ids against 21 entries, because image-flip and image-rotate are accepted
// here but not offered there. The two lists are kept by hand, so a new menu id has to be entered
// here as well or is_routed_action refuses it.
constexpr std::array kRoutedIds = {
    "image-convert"sv,         "image-optimize"sv,      "image-resize"sv, "image-flip"sv,
    "image-flip-horizontal"sv, "image-flip-vertical"sv, "image-rotate"sv, "image-rotate-90-cw"sv,
    "image-rotate-90-ccw"sv,   "image-rotate-180"sv,    "image-crop"sv,   "video-convert"sv,
    "video-optimize"sv,        "video-trim"sv,          "video-speed"sv,  "audio-convert"sv,
    "audio-optimize"sv,        "pdf-convert"sv,         "pdf-split"sv,    "pdf-merge"sv,
    "pdf-compress"sv,          "pdf-encrypt"sv,         "batch-rename"sv,
};

// The formats the tools take as input.
constexpr std::array kImageExtensions = {"png"sv,  "webp"sv, "jpeg"sv, "jpg"sv, "ppm"sv,
                                         "heic"sv, "heif"sv, "raf"sv,  "rw2"sv, "nef"sv,
                                         "cr2"sv,  "dng"sv,  "avif"sv};
// Not paired with the extensions by position: jpeg and jpg share image/jpeg, so 13 extensions go
// with 12 types.
constexpr std::array kImageTypes = {"image/png"sv,         "image/webp"sv,
                                    "image/jpeg"sv,        "image/x-portable-pixmap"sv,
                                    "image/heic"sv,        "image/heif"sv,
                                    "image/x-fuji-raf"sv,  "image/x-panasonic-rw2"sv,
                                    "image/x-nikon-nef"sv, "image/x-canon-cr2"sv,
                                    "image/x-adobe-dng"sv, "image/avif"sv};
constexpr std::array kVideoExtensions = {"mp4"sv, "mov"sv, "avi"sv, "mkv"sv, "webm"sv};
constexpr std::array kVideoTypes = {"video/mp4"sv, "video/quicktime"sv, "video/x-msvideo"sv,
                                    "video/x-matroska"sv, "video/webm"sv};
constexpr std::array kAudioExtensions = {"mp3"sv, "wav"sv, "m4a"sv, "aac"sv, "ogg"sv};
// Eight types for five extensions, since wav, m4a and ogg are each listed under two type names.
constexpr std::array kAudioTypes = {"audio/mpeg"sv, "audio/x-wav"sv,       "audio/wav"sv,
                                    "audio/mp4"sv,  "audio/x-m4a"sv,       "audio/aac"sv,
                                    "audio/ogg"sv,  "audio/x-vorbis+ogg"sv};
constexpr std::array kPdfExtensions = {"pdf"sv};
constexpr std::array kPdfTypes = {"application/pdf"sv};
constexpr std::array kAnyTypes = {"all/allfiles"sv};

// A FileKind only views its arrays and owns nothing, so the arrays must live as long as the kind
// does; at namespace scope both last for the whole run.
constexpr FileKind kImage{"image", "Images", kImageExtensions, kImageTypes};
constexpr FileKind kVideo{"video", "Videos", kVideoExtensions, kVideoTypes};
constexpr FileKind kAudio{"audio", "Audio", kAudioExtensions, kAudioTypes};
constexpr FileKind kPdf{"pdf", "PDF", kPdfExtensions, kPdfTypes};
// Renaming takes files of every kind, fonts included (the font converter takes no requests).
constexpr FileKind kAny{"files", "Files", {}, kAnyTypes};

// Pointers rather than copies, so a kind found here is the very object a menu entry points at. The
// order follows the menu's groups, and a new kind must be entered here for file_kinds to report
// it.
constexpr std::array kKinds = {&kImage, &kVideo, &kAudio, &kPdf, &kAny};

// The plain flip and rotate tools are left out: from a menu, their presets say what to do.
constexpr std::array kMenu = {
    MenuAction{"image-convert", "Convert Image", "imageConvert", &kImage},
    MenuAction{"image-resize", "Resize Image", "imageResize", &kImage},
    MenuAction{"image-optimize", "Optimize Image", "imageOptimize", &kImage},
    MenuAction{"image-crop", "Crop Image", "imageCrop", &kImage},
    MenuAction{"image-rotate-90-cw", "Rotate 90° Clockwise", "imageRotate90Cw", &kImage},
    MenuAction{"image-rotate-90-ccw", "Rotate 90° Counter-Clockwise", "imageRotate90Ccw", &kImage},
    MenuAction{"image-rotate-180", "Rotate 180°", "imageRotate180", &kImage},
    MenuAction{"image-flip-horizontal", "Flip Horizontally", "imageFlipHorizontal", &kImage},
    MenuAction{"image-flip-vertical", "Flip Vertically", "imageFlipVertical", &kImage},
    MenuAction{"video-convert", "Convert Video", "videoConvert", &kVideo},
    MenuAction{"video-optimize", "Optimize Video", "videoOptimize", &kVideo},
    MenuAction{"video-trim", "Trim Video", "videoTrim", &kVideo},
    MenuAction{"video-speed", "Change Video Speed", "videoSpeed", &kVideo},
    MenuAction{"audio-convert", "Convert Audio", "audioConvert", &kAudio},
    MenuAction{"audio-optimize", "Optimize Audio", "audioOptimize", &kAudio},
    MenuAction{"pdf-convert", "Convert PDF", "pdfConvert", &kPdf},
    MenuAction{"pdf-compress", "Compress PDF", "pdfCompress", &kPdf},
    MenuAction{"pdf-encrypt", "Encrypt PDF", "pdfEncrypt", &kPdf},
    MenuAction{"pdf-split", "Split PDF", "pdfSplit", &kPdf},
    MenuAction{"pdf-merge", "Merge PDFs", "pdfMerge", &kPdf},
    MenuAction{"batch-rename", "Rename Files", "batchRename", &kAny},
};

}  // namespace

// Exact, case-sensitive comparison with each id in turn: "image-rotate" is accepted, while
// "Image-Rotate" and an empty id are not.
bool is_routed_action(std::string_view id) {
  return std::ranges::find(kRoutedIds, id) != kRoutedIds.end();
}

std::span<const MenuAction> menu_actions() {
  return kMenu;
}
std::span<const FileKind* const> file_kinds() {
  return kKinds;
}

}  // namespace standin

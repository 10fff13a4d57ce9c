#include "platform/mobile/share_sheet.h"

#include "platform/core/log.h"

#include <emscripten.h>

namespace engine {
namespace {

// 1: the browser's share sheet was asked; 2: the picture was offered as a download. The share
// sheet needs the player's gesture, which the share button's tap a frame ago still counts as; if
// the browser refuses the sheet, the picture is downloaded instead (a sheet the player closes
// stays closed).
// clang-format off
EM_JS(int, ShareInPage,
      (const std::uint8_t* bytes, int size, const char* fileName, const char* message,
       const char* subject),
      {
          var name = UTF8ToString(fileName) + '.png';
          var text = UTF8ToString(message);
          var title = UTF8ToString(subject);
          var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type : 'image/png'});
          var download = function() {
              var link = document.createElement('a');
              link.href = URL.createObjectURL(blob);
              link.download = name;
              document.body.appendChild(link);
              link.click();
              link.remove();
              setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
          };
          var file = typeof File !== 'undefined' ? new File([blob], name, {type : 'image/png'}) : null;
          var data = {files : file ? [file] : [], text : text};
          if (title) data.title = title;
          if (file && navigator.share && navigator.canShare && navigator.canShare(data)) {
              navigator.share(data).catch(function(e) {
                  if (e && e.name !== 'AbortError') download();
              });
              return 1;
          }
          download();
          return 2;
      });
// clang-format on

} // namespace

bool HandToShareSheet(const std::vector<std::uint8_t>& picture, const ShareContent& content) {
    if (picture.empty()) return false;
    int how =
        ShareInPage(picture.data(), static_cast<int>(picture.size()), content.fileName.c_str(),
                    content.message.c_str(), content.subject.c_str());
    log::Line(how == 1
                  ? "share: the browser's share sheet has the picture"
                  : "share: the picture is a download of the page (" + content.fileName + ".png)");
    return true;
}

bool HasShareSheet() {
    return true;
}

} // namespace engine

/*
 * Registers the interesting-things, photo album, recipe and web-link windows with a tool registry,
 * each through a factory that builds the window from the given tool context; it ties no table to a
 * window and gives search nothing.
 */
#include "tools/Tools.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "tools/frmIntresting.h"
#include "tools/frmPhotoAlbum.h"
#include "tools/frmRecepies.h"
#include "tools/frmWWWLink.h"

namespace nw {

void registerOtherToolTools(ToolRegistry& registry) {
    registry.add(windows::frmIntresting,
                 [](const ToolContext& context) { return new frmIntresting(context); });
    registry.add(windows::frmPhotoAlbum,
                 [](const ToolContext& context) { return new frmPhotoAlbum(context); });
    registry.add(windows::frmRecepies,
                 [](const ToolContext& context) { return new frmRecepies(context); });
    registry.add(windows::frmWWWLink,
                 [](const ToolContext& context) { return new frmWWWLink(context); });
}

} // namespace nw

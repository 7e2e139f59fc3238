/*
 * Registers the four other-tool windows with the tool registry and hands their tables to the
 * search index. Each window gets a factory that builds it from the tool context, and each table is
 * then tied to the window that shows its rows.
 */
#include "tools/Registration.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "data/SearchIndex.h"
#include "tools/frmIntresting.h"
#include "tools/frmPhotoAlbum.h"
#include "tools/frmRecepies.h"
#include "tools/frmWWWLink.h"

namespace nw {

namespace {

// Each call gives a table, its ID column, the column used as a hit's title, and the further
// columns handed to the search.
void teachSearch() {
    namespace R = tbl::Recepies;
    search::addTitled(R::table, R::ID, R::Name, {R::CookingTime, R::Ingradients, R::Procedure});
    namespace W = tbl::WWW;
    search::addTitled(W::table, W::ID, W::Name, {W::URL, W::Details});
    namespace I = tbl::Intresting;
    search::addTitled(I::table, I::ID, I::Title, {I::Details});
    namespace P = tbl::PhotoAlbum;
    search::addTitled(P::table, P::ID, P::Title, {P::Details});
}

} // namespace

void registerOtherToolTools(ToolRegistry& registry) {
    teachSearch();
    registry.add(windows::frmIntresting,
                 [](const ToolContext& context) { return new frmIntresting(context); });
    registry.add(windows::frmPhotoAlbum,
                 [](const ToolContext& context) { return new frmPhotoAlbum(context); });
    registry.add(windows::frmRecepies,
                 [](const ToolContext& context) { return new frmRecepies(context); });
    registry.add(windows::frmWWWLink,
                 [](const ToolContext& context) { return new frmWWWLink(context); });
    // Ties each table to its window, so that a row of tbl::WWW, for example, belongs to
    // windows::frmWWWLink.
    registry.showsRowsOf(tbl::Intresting::table, windows::frmIntresting);
    registry.showsRowsOf(tbl::PhotoAlbum::table, windows::frmPhotoAlbum);
    registry.showsRowsOf(tbl::Recepies::table, windows::frmRecepies);
    registry.showsRowsOf(tbl::WWW::table, windows::frmWWWLink);
}

} // namespace nw

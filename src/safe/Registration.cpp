/*
 * Sets up the safe tools in three steps. It teaches the search index what to read from the
 * passwords, expenses, insurance and business tables. It registers a factory for each of their
 * four windows. It then pairs each table with the window that shows its rows. Search is taught
 * first, before any window is added.
 */
#include "safe/Registration.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "safe/store/ExpenseList.h"
#include "safe/frmBusiness.h"
#include "safe/frmExpences.h"
#include "safe/frmInsurance.h"
#include "safe/frmPasswords.h"

namespace nw {

namespace {

void teachSearch() {
    // The vault is found by its titles and web addresses only: its user
    // names, passwords and notes never enter the index.
    namespace W = tbl::Passwords;
    search::addTitled(W::table, W::ID, W::Title, {W::Website});
    namespace E = tbl::Expenses;
    // Expenses have no title column. Each day is indexed as one line per entry, the name and
    // amount joined by a space, then a line with the total, dated by the day's Date text. Absent
    // texts read as empty.
    search::addKind({&E::table, E::ID, {E::Date, E::ExpenseList, E::Total}, [](const Record& row) {
                         QStringList lines;
                         const ExpenseList list =
                             ExpenseList::fromText(row.text(E::ExpenseList).value_or(QString()));
                         for (const Expense& e : list.entries())
                             lines << e.name + QLatin1Char(' ') + e.amount;
                         lines << row.text(E::Total).value_or(QString());
                         return search::Text{
                             {},
                             lines.join(QLatin1Char('\n')),
                             forms::dateFromText(row.text(E::Date).value_or(QString()))};
                     }});
    namespace I = tbl::Insurance;
    // Insurance is titled by its company, and its type, plan, agent, amount and maturity date are
    // searched too.
    search::addTitled(I::table, I::ID, I::Company,
                      {I::Type, I::Plan, I::Agent, I::Amount, I::MaturityDate});
    namespace B = tbl::Business;
    search::addTitled(B::table, B::ID, B::Title, {B::Details});
}

} // namespace

void registerSafeTools(ToolRegistry& registry) {
    teachSearch();
    registry.add(windows::frmBusiness,
                 [](const ToolContext& context) { return new frmBusiness(context); });
    registry.add(windows::frmExpences,
                 [](const ToolContext& context) { return new frmExpences(context); });
    registry.add(windows::frmInsurance,
                 [](const ToolContext& context) { return new frmInsurance(context); });
    registry.add(windows::frmPasswords,
                 [](const ToolContext& context) { return new frmPasswords(context); });
    // Pairs each table with the window registered for it above.
    registry.showsRowsOf(tbl::Business::table, windows::frmBusiness);
    registry.showsRowsOf(tbl::Expenses::table, windows::frmExpences);
    registry.showsRowsOf(tbl::Insurance::table, windows::frmInsurance);
    registry.showsRowsOf(tbl::Passwords::table, windows::frmPasswords);
}

} // namespace nw

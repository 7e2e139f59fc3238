// The search index as every window's records feed it: what is found, what
// is never found, and that it follows every save and delete.
#include "data/BackgroundSearch.h"
#include "data/DataFile.h"
#include "data/Database.h"
#include "data/StoredText.h"
#include "data/Schema.h"
#include "data/SecondConnection.h"
#include "data/SearchIndex.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/PageStores.h"
#include "diaries/Registration.h"
#include "kit/ToolRegistry.h"
#include "organizers/Registration.h"
#include "reminders/Registration.h"
#include "safe/Registration.h"
#include "shell/SearchBuild.h"
#include "support/TempData.h"
#include "tools/Registration.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace nw;
using namespace nwtest;
using namespace Qt::StringLiterals;

namespace {

// Every dated record made in init uses this day, and a daily page's key is its date text.
const QDate kDay(2026, 12, 1);

// Called once from initTestCase, before any test data exists; the local registry is dropped when
// this returns.
void teachEveryKind() {
    ToolRegistry registry;
    registerReminderTools(registry);
    registerDiaryTools(registry);
    registerOrganizerTools(registry);
    registerSafeTools(registry);
    registerOtherToolTools(registry);
}

// "Table:key" of each hit, in the order found.
QStringList found(Database& db, qint64 user, const QString& typed) {
    QStringList hits;
    // A key is text: a date for a daily page, or a number such as "Recepies:1" for other rows.
    for (const search::Hit& hit : search::find(db, user, typed))
        hits << hit.table + QLatin1Char(':') + hit.key;
    return hits;
}

// Every word the index holds, one a line, in order.
QString indexText(Database& db) {
    QStringList all = search::indexedWords(db);
    // Sorting makes the text independent of the order in which the index returns its words.
    all.sort();
    return all.join(QLatin1Char('\n'));
}

} // namespace

// init builds a fresh data directory before each slot and cleanup drops it afterwards, so every
// test starts from the same records.
class tst_search : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { teachEveryKind(); }
    void init();
    void cleanup() { data_.reset(); }
    void queries_data();
    void queries();
    void whateverIsTypedIsASearch();
    void eachWordOnceAndNotTooMany_data();
    void eachWordOnceAndNotTooMany();
    void searchesOnAThreadOfTheirOwn();
    void anOutdatedAnswerIsNeverGiven();
    void snippetsMarkTheMatches();
    void vaultSecretsNeverEnterTheIndex();
    void followsEverySaveAndDelete();
    void aRowChangedAroundTheIndexIsFollowed();
    void aWriteRolledBackLeavesTheIndexAsItWas();
    void anOlderFileIsIndexedWhenBuilt();

private:
    std::unique_ptr<TempData> data_;
    // Ids of the two users made in init; Bob is created before Alice.
    qint64 alice_ = 0;
    qint64 bob_ = 0;
    // Id of Alice's apple pie recipe, which the save, remove and rollback tests change.
    qint64 recipe_ = 0;
};

void tst_search::init() {
    data_ = std::make_unique<TempData>();
    bob_ = data_->logInAs(QStringLiteral("Bob"));
    alice_ = data_->logInAs(QStringLiteral("Alice"));
    Database& db = data_->db();
    const UserData alice(db, alice_);
    const UserData bob(db, bob_);
    // The page is RTF: the search must read past the escape for é and the bold group to find
    // "café" and "holiday". The notes hold "Enter Notes Here", which the "notes" row expects never
    // to be found.
    DailyDiaryStore(alice).save(
        kDay, {QStringLiteral("{\\rtf1\\ansi We went to the Caf\\'e9 for a {\\b holiday} "
                              "lunch\\par Rain later\\par}"),
               QStringLiteral("Enter Notes Here"), 1});
    // Bob's private page holds the same words: never found by Alice.
    DailyDiaryStore(bob).save(kDay, {QStringLiteral("{\\rtf1 holiday in the Caf\\'e9\\par}"),
                                     QStringLiteral("lunch"), 1});
    // Bob's public entry is the first row of its table, hence "PublicDiary:1". Alice can find it,
    // but not Bob's private page.
    PublicDiaryStore(bob).add(QStringLiteral("Bob"), kDay,
                              QStringLiteral("Public holiday announcement"));
    namespace R = tbl::Recepies;
    recipe_ = alice.add(R::table, {{R::Name, QStringLiteral("Apple pie")},
                                   {R::Procedure, QStringLiteral("Bake for 40 minutes")}});
    namespace A = tbl::AddressBook;
    alice.add(A::table, {{A::Name, QStringLiteral("Zoë Smith")},
                         {A::Mobile, QStringLiteral("555-1234")},
                         {A::Email, QStringLiteral("zoe@example.com")}});
    namespace E = tbl::Expenses;
    // The expense list is stored as item~amount# pairs; the rows for "milk" and for the quoted
    // "2.5" expect this record to be found.
    alice.add(E::table, {{E::Date, forms::dateText(kDay)},
                         {E::ExpenseList, QStringLiteral("Milk~2.5#Bread~1#")},
                         {E::Total, QStringLiteral("3.5")}});
    namespace W = tbl::Passwords;
    // The title and the website are searchable ("bank", "example"), while the username, the sealed
    // password and the details are never indexed.
    alice.add(W::table,
              {{W::Title, QStringLiteral("Bank")},
               {W::Website, QStringLiteral("https://bank.example")},
               {W::Username, QStringLiteral("alicelogin")},
               {W::Password, data_->session().vaultKey()->seal(QStringLiteral("hunter2"))},
               {W::Details, QStringLiteral("the pin is zebra")}});
}

void tst_search::queries_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("hits");
    const QString day = QStringLiteral("DailyDiary:") + forms::dateText(kDay);
    QTest::newRow("a word") << u"lunch"_s << QStringList{day};
    QTest::newRow("any case") << u"LUNCH"_s << QStringList{day};
    QTest::newRow("without its accent") << u"cafe"_s << QStringList{day};
    QTest::newRow("with an accent the text lacks") << u"Zoe"_s << QStringList{u"AddressBook:1"_s};
    QTest::newRow("a word's beginning") << u"lun"_s << QStringList{day};
    // "holi" finds Alice's page and Bob's shared entry, but not Bob's private page that also says
    // "holiday".
    QTest::newRow("shared entries too") << u"holi"_s << QStringList{day, u"PublicDiary:1"_s};
    QTest::newRow("a phrase") << u"\"holiday lunch\""_s << QStringList{day};
    // A quoted phrase keeps its order, so the same two words reversed match nothing.
    QTest::newRow("a phrase in another order") << u"\"lunch holiday\""_s << QStringList{};
    QTest::newRow("every word in one record") << u"apple bake"_s << QStringList{u"Recepies:1"_s};
    // Every word must be in one record: "holiday" is only in diary entries and "apple" only in the
    // recipe, so nothing matches.
    QTest::newRow("words of two records") << u"holiday apple"_s << QStringList{};
    QTest::newRow("a phone number") << u"555"_s << QStringList{u"AddressBook:1"_s};
    QTest::newRow("an expense") << u"milk"_s << QStringList{u"Expenses:1"_s};
    QTest::newRow("an amount as written") << u"\"2.5\""_s << QStringList{u"Expenses:1"_s};
    QTest::newRow("a vault title") << u"bank"_s << QStringList{u"Passwords:1"_s};
    QTest::newRow("the start-up text of a page") << u"notes"_s << QStringList{};
    QTest::newRow("nothing") << u"   "_s << QStringList{};
    // 400 words that fold down to two, "lunch" and "café", so the word limit is never reached.
    QTest::newRow("a word again and again")
        << u"lunch LUNCH Lunch caf\u00e9 CAFE "_s.repeated(80) << QStringList{day};
    // Every one of these begins a word of the page; the 33rd is left out.
    QTest::newRow("32 different words and one more")
        << u"w we wen went t to th the c ca caf cafe f fo for a h ho hol holi holid holida "
           u"holiday l lu lun lunc lunch r ra rai rain zzz"_s
        << QStringList{day};
}

// Both lists are sorted, so the order of hits does not matter in this comparison.
void tst_search::queries() {
    QFETCH(QString, typed);
    QFETCH(QStringList, hits);
    QStringList got = found(data_->db(), alice_, typed);
    got.sort();
    hits.sort();
    QCOMPARE(got, hits);
}

// Each case must return its hits without throwing. "lunch AND", "OR lunch" and the DROP TABLE case
// find nothing, because every word, including "and", "or", "drop" and "table", must be in the
// page.
void tst_search::whateverIsTypedIsASearch() {
    const QString day = QStringLiteral("DailyDiary:") + forms::dateText(kDay);
    // What the index's own query language would read as syntax is text.
    const QList<std::pair<QString, QStringList>> cases{
        {u"\""_s, {}},
        {u"*"_s, {}},
        {u"-lunch"_s, {day}},
        {u"(lunch"_s, {day}},
        {u"lunch)"_s, {day}},
        {u"lunch AND"_s, {}},
        {u"OR lunch"_s, {}},
        {u"NEAR(lunch rain)"_s, {}},
        {u"lun*"_s, {day}},
        {u"\"lunch"_s, {day}},
        {u"Title:apple"_s, {}},
        {u"^lunch"_s, {day}},
        {u"lunch'; DROP TABLE \"DailyDiary\"; --"_s, {}},
        {QString(QChar(0)) + u"lunch"_s, {day}},
        {QString(search::kMatchStart) + u"lunch"_s, {day}},
        {u"{\\rtf1"_s, {}},
    };
    // A DbError thrown by a query fails the test and names the typed text that caused it.
    for (const auto& [typed, hits] : cases) {
        QStringList got;
        try {
            got = found(data_->db(), alice_, typed);
        } catch (const DbError& e) {
            QFAIL(qPrintable(typed + QStringLiteral(": ") + e.message()));
        }
        QVERIFY2(got == hits,
                 qPrintable(typed + QStringLiteral(" found ") + got.join(QLatin1Char(' '))));
    }
    // Both daily pages, Alice's and Bob's, are still there after the DROP TABLE text was searched
    // for.
    QCOMPARE(countRows(data_->db(), QStringLiteral("DailyDiary")), 2);
}

// The expression lists each distinct word quoted and followed by * so it also matches as a prefix,
// while a quoted phrase stays quoted without *. leftOut counts the words dropped beyond the first
// 32.
void tst_search::eachWordOnceAndNotTooMany_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("leftOut");
    QStringList forty;
    QStringList quoted;
    for (int i = 1; i <= 40; ++i) {
        forty << u"w%1"_s.arg(i);
        quoted << u"\"w%1\"*"_s.arg(i);
    }
    const QString first32 = quoted.mid(0, 32).join(u' ');
    QTest::newRow("one word in any case") << u"lunch LUNCH Lunch"_s << u"\"lunch\"*"_s << 0;
    // Precomposed, decomposed, upper-case and unaccented spellings fold to one term, written as
    // the first word typed, in lower case.
    QTest::newRow("with and without accents")
        << u"caf\u00e9 CAFE Cafe\u0301 cafe"_s << u"\"caf\u00e9\"*"_s << 0;
    // A word and a phrase of the same word are different terms, because one matches as a prefix
    // and the other does not; "Rain" in quotes repeats the phrase already given.
    QTest::newRow("a word and the same as a phrase")
        << u"rain \"rain\" \"Rain\""_s << u"\"rain\"* \"rain\""_s << 0;
    // Three spellings yield two terms: the hyphenated one is kept as one word, and one of the
    // others repeats an earlier term.
    QTest::newRow("words between punctuation")
        << u"e-mail email e.mail"_s << u"\"e-mail\"* \"email\"*"_s << 0;
    // The vowel sign in the second word is not removed like a Latin accent, so the two words stay
    // different terms.
    QTest::newRow("marks of other scripts tell words apart")
        << u"\u0915\u092e \u0915\u093e\u092e"_s
        << u"\"\u0915\u092e\"* \"\u0915\u093e\u092e\"*"_s << 0;
    QTest::newRow("400 words, two different")
        << u"near far "_s.repeated(200) << u"\"near\"* \"far\"*"_s << 0;
    // 40 different words: the first 32 are kept and 8 are left out.
    QTest::newRow("40 different words") << forty.join(u' ') << first32 << 8;
    // 64 words made of 32 different words twice: repeats use no room, so nothing is left out.
    QTest::newRow("repeats past the limit do not count")
        << (forty.mid(0, 32) + forty.mid(0, 32)).join(u' ') << first32 << 0;
    // 30 words leave room for two more, so the five-word phrase is cut to "x1 x2" and 3 of its
    // words are left out.
    QTest::newRow("a phrase cut at the limit")
        << forty.mid(0, 30).join(u' ') + u" \"x1 x2 x3 x4 x5\""_s
        << quoted.mid(0, 30).join(u' ') + u" \"x1 x2\""_s << 3;
}

void tst_search::eachWordOnceAndNotTooMany() {
    QFETCH(QString, typed);
    QFETCH(QString, expression);
    QFETCH(int, leftOut);
    QCOMPARE(search::matchExpression(typed), expression);
    QCOMPARE(search::wordsLeftOut(typed), leftOut);
}

// The index is rebuilt first so the answer reports it as built. The maker notes the thread it runs
// on, which shows where the background search opens its connection.
void tst_search::searchesOnAThreadOfTheirOwn() {
    search::rebuild(data_->db());
    QThread* searchedOn = nullptr;
    const ConnectionMaker open = secondConnection(data_->db());
    BackgroundSearch background([&] {
        searchedOn = QThread::currentThread();
        return open();
    });
    QSignalSpy answered(&background, &BackgroundSearch::answered);
    // ask returns the question's id, and the answered signal carries that id and a SearchAnswer.
    const quint64 question = background.ask(alice_, u"holi"_s, 200);
    QVERIFY(answered.wait());
    QVERIFY(searchedOn && searchedOn != QThread::currentThread());
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).value<quint64>(), question);
    const auto answer = answered.at(0).at(1).value<SearchAnswer>();
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QVERIFY(answer.built);
    // The same as a search on the program's own connection: this user's
    // rows and the shared ones, never Bob's private page.
    QStringList got;
    for (const search::Hit& hit : answer.hits)
        got << hit.table + QLatin1Char(':') + hit.key;
    QCOMPARE(got, found(data_->db(), alice_, u"holi"_s));
    QCOMPARE(got.size(), 2);
    // authors maps the owner of each shared hit to a name, here Bob's id to "Bob".
    QCOMPARE(answer.authors.value(bob_), u"Bob"_s);
}

// The maker lets the test know when the first search has reached it, then waits until the test
// allows it to continue.
void tst_search::anOutdatedAnswerIsNeverGiven() {
    search::rebuild(data_->db());
    // The first search waits in its connection until the second is asked.
    QSemaphore opening;
    QSemaphore go;
    const ConnectionMaker open = secondConnection(data_->db());
    BackgroundSearch background([&] {
        opening.release();
        go.acquire();
        return open();
    });
    QSignalSpy answered(&background, &BackgroundSearch::answered);
    background.ask(alice_, u"lunch"_s, 200);
    // Waiting here ensures the first search is already under way before the second is asked.
    QVERIFY(opening.tryAcquire(1, 10000));
    const quint64 newest = background.ask(alice_, u"apple"_s, 200);
    // Lets the first search go on with its connection; its answer is now outdated.
    go.release();
    QVERIFY(answered.wait());
    // Answers arrive in order: the first one's came before and was dropped.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).value<quint64>(), newest);
    const auto answer = answered.at(0).at(1).value<SearchAnswer>();
    // "apple" matches only the recipe, so this is the second question's answer.
    QCOMPARE(answer.hits.size(), 1);
    QCOMPARE(answer.hits.first().table, u"Recepies"_s);
}

void tst_search::vaultSecretsNeverEnterTheIndex() {
    // The username, the plain password and a word of the details are never found.
    for (const char* secret : {"alicelogin", "hunter2", "zebra"})
        QVERIFY(found(data_->db(), alice_, QLatin1String(secret)).isEmpty());
    const QStringList indexed = search::indexedWords(data_->db());
    QVERIFY(indexed.contains(QStringLiteral("bank")));
    QVERIFY(indexed.contains(QStringLiteral("example")));
    // Checks every indexed word against each listed string, so even part of a secret never reaches
    // the index.
    for (const QString& word : indexed)
        for (const char* secret : {"alicelogin", "hunter2", "zebra", "nw1"})
            QVERIFY2(!word.contains(QLatin1String(secret)), secret);
}

// kMatchStart and kMatchEnd wrap each matched word. A prefix such as "lun" marks the whole word
// "lunch", and an RTF paragraph break becomes a newline.
void tst_search::snippetsMarkTheMatches() {
    const auto snippetOf = [this](const QString& typed) {
        const QList<search::Hit> hits = search::find(data_->db(), alice_, typed);
        return hits.size() == 1 ? hits.first().snippet : u"(%1 hits)"_s.arg(hits.size());
    };
    const QString s(search::kMatchStart);
    const QString e(search::kMatchEnd);
    QCOMPARE(snippetOf(u"lun rain"_s), u"We went to the Caf\u00e9 for a holiday "_s + s +
                                           u"lunch"_s + e + u"\n"_s + s + u"Rain"_s + e +
                                           u" later"_s);
    // Found by its title alone: the body's beginning, nothing marked.
    QCOMPARE(snippetOf(u"apple"_s), u"Bake for 40 minutes"_s);

    // A long text: twelve words, the match in their middle, cut at both ends.
    namespace R = tbl::Recepies;
    // This long procedure leads to snippets shortened with an ellipsis at both ends.
    UserData(data_->db(), alice_)
        .add(R::table, {{R::Name, u"Risotto"_s},
                        {R::Procedure, u"Stir the pot slowly while the broth warms, then add the "
                                       u"saffron and keep stirring until the rice is soft and "
                                       u"golden."_s}});
    // Five words before "saffron" and six after make twelve, with everything outside them cut.
    QCOMPARE(snippetOf(u"saffron"_s), u"\u2026broth warms, then add the "_s + s + u"saffron"_s + e +
                                          u" and keep stirring until the rice\u2026"_s);
    // The words shown are those where most of what was typed is found.
    QCOMPARE(snippetOf(u"stir golden"_s), u"\u2026the saffron and keep "_s + s + u"stirring"_s +
                                              e + u" until the rice is soft and "_s + s +
                                              u"golden"_s + e + u"."_s);
}

void tst_search::followsEverySaveAndDelete() {
    Database& db = data_->db();
    const UserData alice(db, alice_);
    namespace R = tbl::Recepies;
    // Saving a new procedure replaces the old words: "bake" is gone and "fry" is found.
    alice.save(R::table, recipe_, {{R::Procedure, QStringLiteral("Fry gently")}});
    QVERIFY(found(db, alice_, QStringLiteral("bake")).isEmpty());
    QCOMPARE(found(db, alice_, QStringLiteral("fry")), QStringList{u"Recepies:1"_s});

    // A page saved again is found by its new text alone.
    DailyDiaryStore(alice).save(kDay, {QStringLiteral("{\\rtf1 Snow\\par}"), QString(), 1});
    QVERIFY(found(db, alice_, QStringLiteral("lunch")).isEmpty());
    QCOMPARE(found(db, alice_, QStringLiteral("snow")).size(), 1);

    // A removed row is no longer found.
    QVERIFY(alice.remove(R::table, recipe_));
    QVERIFY(found(db, alice_, QStringLiteral("fry")).isEmpty());
    // Alice edits Bob's shared entry. The entry is found by its new text and is still owned by
    // Bob.
    PublicDiaryStore(alice).save(1, QStringLiteral("Changed by Alice"));
    const QList<search::Hit> shared = search::find(db, alice_, QStringLiteral("changed"));
    QCOMPARE(shared.size(), 1);
    QCOMPARE(shared.first().owner, bob_); // the author stays the owner
    QVERIFY(PublicDiaryStore(alice).remove(1));
    QVERIFY(found(db, alice_, QStringLiteral("changed")).isEmpty());
    // Equal counts show that the saves and deletes left no extra row in either index table.
    QCOMPARE(countRows(db, QStringLiteral("SearchRows")),
             countRows(db, QStringLiteral("SearchIndex")));
}

// The UPDATE goes past UserData, so the index still holds "bake", which is found although the row
// now says something else.
void tst_search::aRowChangedAroundTheIndexIsFollowed() {
    Database& db = data_->db();
    // As another program might have written it: the index still holds
    // what the row was indexed with.
    auto st =
        db.prepare(u"UPDATE \"Recepies\" SET \"Procedure\" = 'Boil briefly' WHERE \"ID\" = ?"_s);
    st.bind(1, recipe_);
    st.run();
    QCOMPARE(found(db, alice_, u"bake"_s), QStringList{u"Recepies:1"_s});
    namespace R = tbl::Recepies;
    UserData(db, alice_).save(R::table, recipe_, {{R::Procedure, u"Fry gently"_s}});
    // After a save through UserData neither the old indexed text nor the text written past the
    // index is found, only the new text; other records such as the page are untouched.
    QVERIFY(found(db, alice_, u"bake"_s).isEmpty());
    QVERIFY(found(db, alice_, u"boil"_s).isEmpty());
    QCOMPARE(found(db, alice_, u"fry"_s), QStringList{u"Recepies:1"_s});
    QCOMPARE(found(db, alice_, u"lunch"_s).size(), 1);
    QCOMPARE(countRows(db, u"SearchRows"_s), countRows(db, u"SearchIndex"_s));
    // "bake" has gone from the index's words, even though the row held different text when it was
    // saved.
    const QStringList words = search::indexedWords(db);
    QVERIFY(!words.contains(u"bake"_s));
    QVERIFY(words.contains(u"fry"_s));
}

void tst_search::aWriteRolledBackLeavesTheIndexAsItWas() {
    Database& db = data_->db();
    const UserData alice(db, alice_);
    namespace R = tbl::Recepies;
    {
        // The transaction ends without a commit, so the save and the add are both rolled back and
        // the index must show the recipe as it was.
        Transaction tx(db);
        alice.save(R::table, recipe_, {{R::Procedure, QStringLiteral("Fry gently")}});
        alice.add(R::table, {{R::Name, QStringLiteral("Plum jam")}});
    } // not committed
    QCOMPARE(found(db, alice_, QStringLiteral("bake")), QStringList{u"Recepies:1"_s});
    QVERIFY(found(db, alice_, QStringLiteral("fry")).isEmpty());
    QVERIFY(found(db, alice_, QStringLiteral("plum")).isEmpty());
    // A save of a record that is gone fails and indexes nothing.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             alice.save(R::table, 999, {{R::Name, QStringLiteral("Fig")}}));
    QVERIFY(found(db, alice_, QStringLiteral("fig")).isEmpty());
}

void tst_search::anOlderFileIsIndexedWhenBuilt() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(QFile::copy(QStringLiteral(NOOKWELL_SCHEMA_SAMPLES "/v1.mdb"), path));
    // Gives the copied file read and write for its owner so the upgrade and the index build can
    // write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto db = openDataFile(path);
    // Opening brings the file up to the current schema version, but the search index is not built
    // yet.
    QCOMPARE(schema::version(*db), schema::kVersion);
    QVERIFY(!search::isBuilt(*db));
    // At start the program fills it once.
    fillSearchIndexIfNeeded(*db);
    QVERIFY(search::isBuilt(*db));
    const QString filled = indexText(*db);
    QVERIFY(!filled.isEmpty());
    // A second call does nothing, so the indexed words stay the same.
    fillSearchIndexIfNeeded(*db);
    QCOMPARE(indexText(*db), filled);
    int reports = 0;
    // The progress callback never reports more done than total, and a full rebuild reports at
    // least twice.
    search::rebuild(*db, [&reports](int done, int total) {
        QVERIFY(done <= total);
        ++reports;
    });
    QVERIFY(search::isBuilt(*db));
    QVERIFY(reports >= 2);
    // Every row of every kind is in the index once.
    int rows = 0;
    // The rows of these ten tables together must all be in the index; SearchRows may hold more,
    // but never fewer.
    for (const char* table : {"DailyDiary", "FreeFormItems", "FreeFormFolder", "Recepies", "Notes",
                              "ToDo", "AddressBook", "Reminders", "PublicDiary", "Passwords"})
        rows += countRows(*db, QLatin1String(table));
    QVERIFY(rows > 0);
    QVERIFY(countRows(*db, QStringLiteral("SearchRows")) >= rows);
    QCOMPARE(countRows(*db, QStringLiteral("SearchIndex")),
             countRows(*db, QStringLiteral("SearchRows")));
    // Built again, it holds the same.
    const int before = countRows(*db, QStringLiteral("SearchRows"));
    // Rebuilding again gives the same row count, so a rebuild adds no duplicates.
    search::rebuild(*db);
    QCOMPARE(countRows(*db, QStringLiteral("SearchRows")), before);
}

QTEST_MAIN(tst_search)
#include "tst_search.moc"

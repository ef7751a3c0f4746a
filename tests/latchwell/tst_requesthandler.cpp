#include "requesthandler.h"
#include "latchwellstartcode.h"

#include <QtTest>

#include <map>
#include <set>
#include <vector>

using namespace Latchwell;

namespace {

// The length comes from the string's size rather than from a terminator, so the conversion copies
// exactly the stored units.
QString qs(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), int(s.size()));
}

std::u16string u16(const QString &s)
{
    return s.toStdU16String();
}

// One registry value. isString selects whether text or dword holds the value, and every set call
// replaces all three members, so an earlier kind never lingers.
struct StoredValue
{
    bool isString = false;
    std::u16string text;
    uint32_t dword = 0;
};

// Records every system call and keeps a small registry and folder tree, so a
// test sees exactly what a request changed.
class FakeSystem : public SystemInterface
{
public:
    using Key = std::map<std::u16string, StoredValue>;

    // Registry path to its values. An entry's presence is what lets openKey succeed, and createKey
    // adds an empty entry when there is none.
    std::map<std::u16string, Key> keys;
    std::set<std::u16string> unopenableKeys;  // open fails, create may still work
    std::set<std::u16string> lockedKeys;      // neither open nor create works
    // The write is still logged before it fails, so expected call lists include the failed
    // setString or setDword.
    bool valueWritesFail = false;
    std::set<std::u16string> folders;
    bool folderCreationFails = false;
    bool attributeChangesFail = false;
    std::map<std::u16string, uint32_t> attributes;
    bool profileWritesFail = false;
    std::map<std::u16string, std::u16string> profileEntries; // "file|section|key" -> value
    // One line per call, in order. combinePath is not logged, so expected lists never show it;
    // tests compare the whole list.
    QStringList calls;
    // Number of live FakeKey objects; a test reads 0 after a request to show that every key handle
    // was released on every path.
    int openKeys = 0;

    // Holds references to the FakeSystem and to one entry of its keys map. std::map entries keep
    // their address when other keys are added, but the FakeSystem must outlive the key.
    class FakeKey : public RegistryKey
    {
    public:
        FakeKey(FakeSystem &system, Key &key) : m_system(system), m_key(key) { ++m_system.openKeys; }
        ~FakeKey() override { --m_system.openKeys; }
        bool deleteValue(const std::u16string &name) override
        {
            m_system.calls << QStringLiteral("deleteValue %1").arg(qs(name));
            // erase returns how many values it removed, so deleting an absent name reports
            // failure; the deleteValue rows expect 13 for that case.
            return m_key.erase(name) == 1;
        }
        bool setString(const std::u16string &name, const std::u16string &value) override
        {
            m_system.calls << QStringLiteral("setString %1=%2").arg(qs(name), qs(value));
            if (m_system.valueWritesFail)
                return false;
            m_key[name] = StoredValue{true, value, 0};
            return true;
        }
        bool setDword(const std::u16string &name, uint32_t value) override
        {
            m_system.calls << QStringLiteral("setDword %1=%2").arg(qs(name)).arg(value);
            if (m_system.valueWritesFail)
                return false;
            m_key[name] = StoredValue{false, {}, value};
            return true;
        }

    private:
        FakeSystem &m_system;
        Key &m_key;
    };

    std::unique_ptr<RegistryKey> openKey(const std::u16string &path) override
    {
        calls << QStringLiteral("openKey %1").arg(qs(path));
        const auto it = keys.find(path);
        // The call is logged before any check. A path that is missing, listed as unopenable or
        // listed as locked all yield null.
        if (it == keys.end() || unopenableKeys.count(path) || lockedKeys.count(path))
            return nullptr;
        return std::make_unique<FakeKey>(*this, it->second);
    }
    std::unique_ptr<RegistryKey> createKey(const std::u16string &path) override
    {
        calls << QStringLiteral("createKey %1").arg(qs(path));
        if (lockedKeys.count(path))
            return nullptr;
        // operator[] inserts an empty key when the path is new, which is why a key stays in the
        // map even when the deletion that follows fails.
        return std::make_unique<FakeKey>(*this, keys[path]);
    }
    bool isDirectory(const std::u16string &path) override
    {
        calls << QStringLiteral("isDirectory %1").arg(qs(path));
        // Exact string match, with no case folding or separator clean-up, so tests must use the
        // same spelling as the request.
        return folders.count(path) == 1;
    }
    bool createDirectory(const std::u16string &path) override
    {
        calls << QStringLiteral("createDirectory %1").arg(qs(path));
        if (folderCreationFails)
            return false;
        folders.insert(path);
        return true;
    }
    bool setAttributes(const std::u16string &path, uint32_t value) override
    {
        calls << QStringLiteral("setAttributes %1=0x%2").arg(qs(path)).arg(value, 0, 16);
        if (attributeChangesFail)
            return false;
        attributes[path] = value;
        return true;
    }
    // Adds a backslash only when the folder is not empty and does not already end in one, then
    // refuses results of 260 units or more; nothing is logged.
    bool combinePath(const std::u16string &folder, const std::u16string &name,
                     std::u16string *result) override
    {
        std::u16string joined = folder;
        if (!joined.empty() && joined.back() != u'\\')
            joined += u'\\';
        joined += name;
        if (joined.size() >= 260)
            return false;
        *result = joined;
        return true;
    }
    void deleteMatching(const std::u16string &pattern) override
    {
        // Only logged; no stored folder or file is removed.
        calls << QStringLiteral("deleteMatching %1").arg(qs(pattern));
    }
    bool writeProfileString(const std::u16string &section, const std::u16string &key,
                            const std::u16string &value, const std::u16string &file) override
    {
        calls << QStringLiteral("writeProfileString [%1] %2=%3 in %4")
                     .arg(qs(section), qs(key), qs(value), qs(file));
        if (profileWritesFail)
            return false;
        // Composite "file|section|key" entry, matching the field comment above.
        profileEntries[file + u"|" + section + u"|" + key] = value;
        return true;
    }
};

// A request buffer laid out as the caller sends it.
std::vector<unsigned char> makeRequest(const QString &first, const QString &second,
                                       const QString &third, qint32 number)
{
    // Zero-filled, so any text shorter than its field is followed by NUL units, and unused fields
    // read as empty strings.
    std::vector<unsigned char> data(RequestSize, 0);
    const QString texts[] = {first, second, third};
    for (int f = 0; f < 3; ++f) {
        const QString &t = texts[f];
        // Requires a length below FieldCharacters, which keeps at least one zero unit after the
        // text as its terminator.
        Q_ASSERT(size_t(t.size()) < FieldCharacters);
        for (int i = 0; i < t.size(); ++i) {
            // Low byte first: each UTF-16 unit is stored little-endian, whatever the host byte
            // order.
            data[f * FieldBytes + 2 * i] = uchar(t.at(i).unicode() & 0xFF);
            data[f * FieldBytes + 2 * i + 1] = uchar(t.at(i).unicode() >> 8);
        }
    }
    // Converts to unsigned before shifting so that negative numbers shift with defined results;
    // for example, -2 becomes 0xFFFFFFFE and is stored as FE FF FF FF.
    const quint32 n = quint32(number);
    for (int i = 0; i < 4; ++i)
        data[NumberOffset + i] = uchar(n >> (8 * i));
    return data;
}

// Fills a whole text field with non-NUL characters.
void unterminate(std::vector<unsigned char> &data, int field)
{
    // Every unit becomes 'x' with a zero high byte, so no unit in the field is zero and the field
    // has no terminator anywhere.
    for (size_t i = 0; i < FieldCharacters; ++i) {
        data[field * FieldBytes + 2 * i] = 'x';
        data[field * FieldBytes + 2 * i + 1] = 0;
    }
}

// Registry path used as the first field in the write, delete and lock tests.
const QString SoftwareKey = QStringLiteral("SOFTWARE\\StowKit\\Test");

} // namespace

class tst_RequestHandler : public QObject
{
    Q_OBJECT

private slots:
    void lockState_data();
    void lockState();
    void writeValue_data();
    void writeValue();
    void deleteValue_data();
    void deleteValue();
    void createFolder_data();
    void createFolder();
    void emptyBackup_data();
    void emptyBackup();
    void backupVersion_data();
    void backupVersion();
    void malformedRequests_data();
    void malformedRequests();
    void lockedHelperIgnoresMalformedData();

private:
    // The handshake must come first: the "product number before handshake" row shows that a
    // product number sent while locked is dropped.
    static void unlock(RequestHandler &handler, qint32 product = 7)
    {
        QCOMPARE(handler.handshake(StartCode), 0);
        QCOMPARE(handler.setProductNumber(quint64(quint32(product))), 0);
    }
};

void tst_RequestHandler::lockState_data()
{
    // Messages before the final write request: H = handshake with the start
    // code, W = handshake with another number, X = the start code with high
    // bits set, P<n> = product number n.
    QTest::addColumn<QString>("messages");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<int>("product");

    // product -1 means no product number is set. The handler serves requests only when it is
    // unlocked and has a product number.
    QTest::newRow("nothing") << "" << false << -1;
    QTest::newRow("product number only") << "P7" << false << -1;
    QTest::newRow("handshake only") << "H" << true << -1;
    QTest::newRow("wrong start code") << "W P7" << false << -1;
    QTest::newRow("start code in upper bits") << "X P7" << false << -1;
    // The P7 arrives while locked and is discarded, so the handshake alone leaves no product.
    QTest::newRow("product number before handshake") << "P7 H" << true << -1;
    QTest::newRow("handshake then product number") << "H P7" << true << 7;
    QTest::newRow("product number zero") << "H P0" << true << 0;
    QTest::newRow("later product number replaces") << "H P7 P9" << true << 9;
    QTest::newRow("minus one re-locks") << "H P7 P-1" << true << -1;
    // toLongLong gives 4294967295, which becomes quint64 0xFFFFFFFF; the row expects the handler
    // to read the low 32 bits as -1 and so re-lock.
    QTest::newRow("32-bit minus one re-locks") << "H P7 P4294967295" << true << -1;
    QTest::newRow("product number after re-lock") << "H P7 P-1 P8" << true << 8;
    QTest::newRow("handshake after re-lock") << "H P7 P-1 H P8" << true << 8;
    // A wrong code after a successful handshake changes nothing, and the product stays 7.
    QTest::newRow("wrong handshake while serving") << "H P7 W" << true << 7;
    QTest::newRow("two wrong codes then right") << "W W H P7" << true << 7;
    // After a third wrong code, even the right code no longer unlocks the handler.
    QTest::newRow("three wrong codes lock out") << "W W W H P7" << false << -1;
}

void tst_RequestHandler::lockState()
{
    QFETCH(QString, messages);
    QFETCH(bool, unlocked);
    QFETCH(int, product);

    FakeSystem system;
    RequestHandler handler(system, StartCode);
    const auto data = makeRequest(SoftwareKey, QStringLiteral("Name"), QStringLiteral("Value"), 0);
    for (const QString &m : messages.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A sentinel that no branch returns, so an answer that is never assigned would fail the
        // comparison below.
        int32_t answer = -100;
        if (m == QLatin1String("H"))
            answer = handler.handshake(StartCode);
        else if (m == QLatin1String("W"))
            answer = handler.handshake(StartCode + 1);
        else if (m == QLatin1String("X"))
            answer = handler.handshake(StartCode | (quint64(1) << 32));
        else
            answer = handler.setProductNumber(quint64(m.mid(1).toLongLong()) & 0xFFFFFFFFFFFFFFFFull);
        // Every handshake and product number is answered 0, right or wrong, so the answer itself
        // reveals nothing about the lock state.
        QCOMPARE(answer, 0);
        // Every message before a served request leaves the system alone.
        QCOMPARE(system.calls, QStringList());
    }
    QCOMPARE(handler.isUnlocked(), unlocked);
    QCOMPARE(handler.productNumber(), product);

    const bool serves = unlocked && product != -1;
    // A request is also answered 0 when it is not served; the only way to tell whether it ran is
    // to look at the fake registry.
    QCOMPARE(handler.request(1000, data.data(), data.size()), 0);
    // operator[] may insert an empty key here, which still gives a count of 0 for Name.
    QCOMPARE(system.keys[u16(SoftwareKey)].count(u"Name"), size_t(serves ? 1 : 0));
    if (!serves)
        QCOMPARE(system.calls, QStringList());
}

void tst_RequestHandler::writeValue_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<QString>("third");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<bool>("keyOpens");
    QTest::addColumn<bool>("keyCreates");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");

    // Expected log lines. With the key opened, createKey is never reached; it is tried only after
    // openKey fails.
    const QString open = QStringLiteral("openKey ") + SoftwareKey;
    const QString create = QStringLiteral("createKey ") + SoftwareKey;
    QTest::newRow("string into existing key")
        << quint64(1000) << "C:\\Samples" << 42 << true << true << true << false << 0
        << QStringList{open, QStringLiteral("setString Path=C:\\Samples")};
    // An empty third text selects a DWORD write, which uses the request's number.
    QTest::newRow("number when the text is empty")
        << quint64(1000) << "" << 42 << true << true << true << false << 0
        << QStringList{open, QStringLiteral("setDword Path=42")};
    // -2 reinterpreted as an unsigned 32-bit value is 4294967294.
    QTest::newRow("negative number as DWORD")
        << quint64(1000) << "" << -2 << true << true << true << false << 0
        << QStringList{open, QStringLiteral("setDword Path=4294967294")};
    QTest::newRow("missing key is created")
        << quint64(1000) << "v" << 0 << false << true << true << false << 0
        << QStringList{open, create, QStringLiteral("setString Path=v")};
    QTest::newRow("key that will not open is created")
        << quint64(1000) << "v" << 0 << true << false << true << false << 0
        << QStringList{open, create, QStringLiteral("setString Path=v")};
    // Both attempts fail, so no write is tried and the answer is 11.
    QTest::newRow("key neither opens nor creates")
        << quint64(1000) << "v" << 0 << true << false << false << false << 11
        << QStringList{open, create};
    QTest::newRow("writing fails")
        << quint64(1000) << "v" << 0 << true << true << true << true << 12
        << QStringList{open, QStringLiteral("setString Path=v")};
    QTest::newRow("writing a number fails")
        << quint64(1000) << "" << 5 << true << true << true << true << 12
        << QStringList{open, QStringLiteral("setDword Path=5")};
    // Codes 0, 1010 and a delete code with bit 32 set all write. The rows expect anything other
    // than an exact special request code to be treated as a write.
    QTest::newRow("code zero writes too")
        << quint64(0) << "v" << 0 << true << true << true << false << 0
        << QStringList{open, QStringLiteral("setString Path=v")};
    QTest::newRow("code next to the others writes")
        << quint64(1010) << "v" << 0 << true << true << true << false << 0
        << QStringList{open, QStringLiteral("setString Path=v")};
    QTest::newRow("delete code in upper bits writes")
        << (quint64(1) << 32 | 1004) << "v" << 0 << true << true << true << false << 0
        << QStringList{open, QStringLiteral("setString Path=v")};
}

void tst_RequestHandler::writeValue()
{
    QFETCH(quint64, code);
    QFETCH(QString, third);
    QFETCH(int, number);
    QFETCH(bool, keyExists);
    QFETCH(bool, keyOpens);
    QFETCH(bool, keyCreates);
    QFETCH(bool, writeFails);
    QFETCH(int, result);
    QFETCH(QStringList, calls);

    FakeSystem system;
    const std::u16string key = u16(SoftwareKey);
    // A value outside the request shows that the write touches only Path.
    if (keyExists)
        system.keys[key][u"Other"] = StoredValue{true, u"kept", 0};
    if (!keyOpens)
        system.unopenableKeys.insert(key);
    if (!keyCreates)
        system.lockedKeys.insert(key);
    system.valueWritesFail = writeFails;

    RequestHandler handler(system, StartCode);
    unlock(handler);
    const auto data = makeRequest(SoftwareKey, QStringLiteral("Path"), third, number);
    QCOMPARE(handler.request(code, data.data(), data.size()), result);
    QCOMPARE(system.calls, calls);
    // Checked after every row, failing ones included.
    QCOMPARE(system.openKeys, 0); // closed on every path

    if (result == 0) {
        const StoredValue &v = system.keys[key][u"Path"];
        // The stored kind follows the third text: a string when it is non-empty, a DWORD
        // otherwise.
        QCOMPARE(v.isString, !third.isEmpty());
        if (v.isString)
            QCOMPARE(qs(v.text), third);
        else
            QCOMPARE(v.dword, quint32(number));
    }
    if (keyExists)
        QCOMPARE(qs(system.keys[key][u"Other"].text), QStringLiteral("kept"));
}

void tst_RequestHandler::deleteValue_data()
{
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<bool>("valueExists");
    QTest::addColumn<bool>("keyCreates");
    QTest::addColumn<int>("result");

    QTest::newRow("existing value") << true << true << true << 0;
    QTest::newRow("missing value") << true << false << true << 13;
    // createKey supplies an empty key, so the deletion finds no value and the answer is 13, the
    // same as for a missing value.
    QTest::newRow("missing key is created, then deleting fails") << false << false << true << 13;
    // The key is locked, so it is never added to the map and the answer is 11.
    QTest::newRow("key neither opens nor creates") << false << false << false << 11;
}

void tst_RequestHandler::deleteValue()
{
    QFETCH(bool, keyExists);
    QFETCH(bool, valueExists);
    QFETCH(bool, keyCreates);
    QFETCH(int, result);

    FakeSystem system;
    const std::u16string key = u16(SoftwareKey);
    if (keyExists)
        system.keys[key][u"Keep"] = StoredValue{false, {}, 1};
    if (valueExists)
        system.keys[key][u"Gone"] = StoredValue{true, u"x", 0};
    if (!keyCreates)
        system.lockedKeys.insert(key);

    RequestHandler handler(system, StartCode);
    unlock(handler);
    // The third text and the number play no part in a deletion.
    const auto data = makeRequest(SoftwareKey, QStringLiteral("Gone"), QStringLiteral("ignored"), 5);
    QCOMPARE(handler.request(DeleteValueRequest, data.data(), data.size()), result);
    QCOMPARE(system.openKeys, 0);
    QCOMPARE(system.keys.count(key), size_t(keyCreates ? 1 : 0));
    if (keyCreates) {
        QCOMPARE(system.keys[key].count(u"Gone"), size_t(0));
        QCOMPARE(system.keys[key].count(u"Keep"), size_t(keyExists ? 1 : 0));
    }
    // Deletion must never write; no set call appears on any row.
    QVERIFY(!system.calls.filter(QStringLiteral("set")).size());
}

void tst_RequestHandler::createFolder_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("createFails");
    QTest::addColumn<bool>("attributesFail");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");

    // The folder goes in the second field; the first field holds the attribute words.
    const QString dir = QStringLiteral("C:\\Lib\\New\\Deep");
    const QString is = QStringLiteral("isDirectory ") + dir;
    const QString create = QStringLiteral("createDirectory ") + dir;
    // The expected hex is lowercase with no padding, matching FakeSystem's arg(value, 0, 16).
    const auto attrs = [&](const char *hex) { return QStringLiteral("setAttributes %1=0x%2").arg(dir, QLatin1String(hex)); };

    // An existing folder ends the request after the isDirectory check with 18, before any creation
    // or attribute change.
    QTest::newRow("existing folder") << "hidden" << true << false << false << 18 << QStringList{is};
    QTest::newRow("no attribute words") << "" << false << false << false << 0 << QStringList{is, create};
    QTest::newRow("hidden") << "hidden" << false << false << false << 0 << QStringList{is, create, attrs("2")};
    QTest::newRow("archive") << "archive" << false << false << false << 0 << QStringList{is, create, attrs("20")};
    QTest::newRow("both, any case, any order")
        << "ARCHIVE,Hidden" << false << false << false << 0 << QStringList{is, create, attrs("22")};
    // The words match as case-insensitive substrings anywhere in the text, so separators are not
    // needed.
    QTest::newRow("words inside other text")
        << "xhiddenxarchivex" << false << false << false << 0 << QStringList{is, create, attrs("22")};
    // Unrecognised words still lead to an attribute call, with value 0.
    QTest::newRow("other words clear the attributes")
        << "readonly" << false << false << false << 0 << QStringList{is, create, attrs("0")};
    // When creation fails, the answer is 15 and the attribute step is skipped.
    QTest::newRow("creating fails") << "hidden" << false << true << false << 15 << QStringList{is, create};
    // Attribute failure comes after a successful creation and is answered 17.
    QTest::newRow("setting attributes fails")
        << "hidden" << false << false << true << 17 << QStringList{is, create, attrs("2")};
}

void tst_RequestHandler::createFolder()
{
    QFETCH(QString, words);
    QFETCH(bool, exists);
    QFETCH(bool, createFails);
    QFETCH(bool, attributesFail);
    QFETCH(int, result);
    QFETCH(QStringList, calls);

    FakeSystem system;
    if (exists)
        system.folders.insert(u"C:\\Lib\\New\\Deep");
    system.folderCreationFails = createFails;
    system.attributeChangesFail = attributesFail;

    RequestHandler handler(system, StartCode);
    unlock(handler);
    const auto data = makeRequest(words, QStringLiteral("C:\\Lib\\New\\Deep"), QString(), 0);
    QCOMPARE(handler.request(CreateFolderRequest, data.data(), data.size()), result);
    QCOMPARE(system.calls, calls);
}

void tst_RequestHandler::emptyBackup_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("attributesFail");
    QTest::addColumn<QStringList>("calls");

    // "-Backup-" is joined under the parent and then "*.*" under that, and each join goes through
    // combinePath.
    QTest::newRow("backup folder emptied")
        << "C:\\Lib" << false
        << QStringList{QStringLiteral("setAttributes C:\\Lib\\-Backup-=0xa0"),
                       QStringLiteral("deleteMatching C:\\Lib\\-Backup-\\*.*")};
    // combinePath adds no second separator, so both rows produce the same paths.
    QTest::newRow("parent with trailing separator")
        << "C:\\Lib\\" << false
        << QStringList{QStringLiteral("setAttributes C:\\Lib\\-Backup-=0xa0"),
                       QStringLiteral("deleteMatching C:\\Lib\\-Backup-\\*.*")};
    // A missing backup folder fails the attribute change; the deletion then
    // finds nothing, and the answer is the same.
    QTest::newRow("missing backup folder")
        << "C:\\Lib" << true
        << QStringList{QStringLiteral("setAttributes C:\\Lib\\-Backup-=0xa0"),
                       QStringLiteral("deleteMatching C:\\Lib\\-Backup-\\*.*")};
    // 255 units, plus a separator, plus the 8 units of "-Backup-", makes 264, which is at least
    // 260. The first join fails and nothing is called.
    QTest::newRow("path too long to combine") << QString(255, QLatin1Char('a')) << false << QStringList();
    const QString nearLimit(250, QLatin1Char('b'));
    // 250 + 1 + 8 = 259 passes, so the attributes are set. Adding "\*.*" makes 263, so the pattern
    // join fails and deleteMatching is skipped.
    QTest::newRow("pattern too long to combine")
        << nearLimit << false
        << QStringList{QStringLiteral("setAttributes %1\\-Backup-=0xa0").arg(nearLimit)};
}

void tst_RequestHandler::emptyBackup()
{
    QFETCH(QString, parent);
    QFETCH(bool, attributesFail);
    QFETCH(QStringList, calls);

    FakeSystem system;
    system.attributeChangesFail = attributesFail;
    RequestHandler handler(system, StartCode);
    unlock(handler);
    auto data = makeRequest(QString(), parent, QString(), 0);
    // Only the second field is read, so leaving fields 0 and 2 without a terminator must not cause
    // a refusal.
    unterminate(data, 0); // unused fields may hold anything
    unterminate(data, 2);
    // The answer is 0 on every row, even when the attribute change or either join fails.
    QCOMPARE(handler.request(EmptyBackupRequest, data.data(), data.size()), 0);
    QCOMPARE(system.calls, calls);
}

void tst_RequestHandler::backupVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("result");

    QTest::newRow("written") << "1.4.2" << false << 0;
    QTest::newRow("empty version written") << "" << false << 0;
    QTest::newRow("writing fails") << "1.4.2" << true << 19;
}

void tst_RequestHandler::backupVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, fails);
    QFETCH(int, result);

    FakeSystem system;
    system.profileWritesFail = fails;
    RequestHandler handler(system, StartCode);
    unlock(handler);
    // The version is in the second field and the file in the third; the first field is unused and
    // left unterminated.
    auto data = makeRequest(QString(), version, QStringLiteral("C:\\Lib\\lib.ini"), 0);
    unterminate(data, 0);
    QCOMPARE(handler.request(BackupVersionRequest, data.data(), data.size()), result);
    // Section "Backup", key "Version". The call is made, and logged, even on the failing row.
    QCOMPARE(system.calls,
             QStringList{QStringLiteral("writeProfileString [Backup] Version=%1 in C:\\Lib\\lib.ini").arg(version)});
}

void tst_RequestHandler::malformedRequests_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("unterminatedField"); // -1: none
    QTest::addColumn<int>("offset");            // start of the data inside the allocation
    QTest::addColumn<int>("result");

    // A size of 0 sends a null pointer, as set below.
    QTest::newRow("no data") << quint64(1000) << 0 << -1 << 0 << 10;
    QTest::newRow("one byte") << quint64(1000) << 1 << -1 << 0 << 10;
    // Row names give the layout: 1536 bytes of text fields, then a 4-byte number ending at 1540.
    QTest::newRow("texts without the number") << quint64(1000) << 1536 << -1 << 0 << 10;
    QTest::newRow("one byte short") << quint64(1004) << 1539 << -1 << 0 << 10;
    // The rows expect the full 1540 bytes even for request kinds that read fewer fields.
    QTest::newRow("short create-folder") << quint64(1009) << 1024 << -1 << 0 << 10;
    QTest::newRow("short backup version") << quint64(1012) << 1100 << -1 << 0 << 10;
    QTest::newRow("exact size") << quint64(1000) << 1540 << -1 << 0 << 0;
    // Extra bytes after the layout are ignored.
    QTest::newRow("longer than the layout") << quint64(1000) << 2000 << -1 << 0 << 0;
    // An offset of 1 puts the data at an odd address; the row expects the normal answer, so the
    // UTF-16 units must be read without relying on alignment.
    QTest::newRow("unaligned data") << quint64(1000) << 1540 << -1 << 1 << 0;
    QTest::newRow("write, key unterminated") << quint64(1000) << 1540 << 0 << 0 << 10;
    QTest::newRow("write, name unterminated") << quint64(1000) << 1540 << 1 << 0 << 10;
    QTest::newRow("write, value unterminated") << quint64(1000) << 1540 << 2 << 0 << 10;
    QTest::newRow("delete, key unterminated") << quint64(1004) << 1540 << 0 << 0 << 10;
    // A deletion reads only the first two fields, so an unterminated third field passes.
    QTest::newRow("delete ignores the third field") << quint64(1004) << 1540 << 2 << 0 << 0;
    QTest::newRow("create-folder, words unterminated") << quint64(1009) << 1540 << 0 << 0 << 10;
    // The third field is not read; C:\Lib exists in the fake, so the request reaches the
    // existing-folder answer, 18.
    QTest::newRow("create-folder ignores the third field") << quint64(1009) << 1540 << 2 << 0 << 18;
    QTest::newRow("backup, parent unterminated") << quint64(1011) << 1540 << 1 << 0 << 10;
    QTest::newRow("version, file unterminated") << quint64(1012) << 1540 << 2 << 0 << 10;
}

void tst_RequestHandler::malformedRequests()
{
    QFETCH(quint64, code);
    QFETCH(int, size);
    QFETCH(int, unterminatedField);
    QFETCH(int, offset);
    QFETCH(int, result);

    FakeSystem system;
    system.folders.insert(u"C:\\Lib");
    system.keys[u16(SoftwareKey)][u"Name"] = StoredValue{true, u"before", 0};
    RequestHandler handler(system, StartCode);
    unlock(handler);

    // The base layout has C:\Lib as its third field. Deletion and folder creation get layouts of
    // their own, with their text in the fields they read.
    auto full = makeRequest(SoftwareKey, QStringLiteral("Name"), QStringLiteral("C:\\Lib"), 3);
    if (code == DeleteValueRequest)
        full = makeRequest(SoftwareKey, QStringLiteral("Name"), QString(), 3);
    else if (code == CreateFolderRequest)
        full = makeRequest(QString(), QStringLiteral("C:\\Lib"), QString(), 3);
    // Pads with zeros so that copying size bytes never reads past full, for example on the
    // 2000-byte row.
    full.resize(std::max<size_t>(full.size(), size_t(size)), 0);
    if (unterminatedField >= 0)
        unterminate(full, unterminatedField);
    // Exactly `size` bytes are allocated, so AddressSanitizer reports any read past them.
    std::vector<unsigned char> storage(size_t(size + offset));
    std::copy(full.begin(), full.begin() + size, storage.begin() + offset);
    // With size 0 a null pointer is sent, so the handler must not touch the data when it has no
    // length.
    const void *data = size ? storage.data() + offset : nullptr;

    QCOMPARE(handler.request(code, data, size_t(size)), result);
    // A refused request (10) must make no call, and the stored value keeps its old text.
    if (result == 10) {
        QCOMPARE(system.calls, QStringList());
        QCOMPARE(qs(system.keys[u16(SoftwareKey)][u"Name"].text), QStringLiteral("before"));
    }
}

void tst_RequestHandler::lockedHelperIgnoresMalformedData()
{
    // Before the handshake every request is answered 0 without a look at its data.
    FakeSystem system;
    RequestHandler handler(system, StartCode);
    const unsigned char oneByte = 'x';
    QCOMPARE(handler.request(1000, &oneByte, 1), 0);
    // A null pointer with the full size: answering 0 here shows that the data is not read at all
    // while locked.
    QCOMPARE(handler.request(1000, nullptr, 1540), 0);
    QCOMPARE(system.calls, QStringList());
}

QTEST_APPLESS_MAIN(tst_RequestHandler)
#include "tst_requesthandler.moc"

/*
 * Runs the stowpack command line. run() picks a subcommand by the second argument. Each subcommand
 * builds its own QCommandLineParser and lets parse() handle help and argument counts. It then
 * drives PackageBuilder, MultiFolderIndex, PackageInspector or ScrambleFiles and prints a one-line
 * result. Results go to the out stream; messages and the progress bar go to err. usage() and
 * parse() return UsageError, and failed() returns Failure, or Interrupted once the shared cancel
 * flag is set.
 */
#include "stowpackcommand.h"

#include "console.h"
#include "multifolderindex.h"
#include "packagebuilder.h"
#include "packageinspector.h"
#include "progressbar.h"
#include "scramblefiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Looks strings up under the "stowpack" context, the same one QT_TRANSLATE_NOOP marks Overview
// with, so tr(Overview) finds its translation.
QString tr(const char *text, const char *disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("stowpack", text, disambiguation, n);
}
QString native(const QString &path) { return QDir::toNativeSeparators(path); }

void print(FILE *stream, const QString &text)
{
    Platform::writeText(stream, text);
}

void println(FILE *stream, const QString &text) { print(stream, text + QLatin1Char('\n')); }

// Only marked for translation here; run() translates it at the moment it prints it.
const char *const Overview = QT_TRANSLATE_NOOP("stowpack",
    "Usage: stowpack COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Makes and checks packages for the Stowmaster installer.\n"
    "\n"
    "Commands:\n"
    "  build SOURCE OUTPUT        pack the files of SOURCE into a new package in OUTPUT\n"
    "  index FOLDER NAME...|*     write a multi-folder index naming sub-folders of FOLDER\n"
    "  list PACKAGE               print a package's description and entries\n"
    "  verify PACKAGE             decode and check every container of a package\n"
    "  unscramble INPUT OUTPUT    turn installed files back into plain files (--reverse: the opposite)\n"
    "\n"
    "PACKAGE is a package.info file or the folder that holds it.\n"
    "'stowpack COMMAND --help' describes a command's options.\n"
    "\n"
    "Exit codes: 0 success, 1 failure (or problems found by verify), 2 bad arguments,\n"
    "130 interrupted.\n");

// Pairs a parser with the subcommand's name, which every message puts after "stowpack".
struct Command
{
    QCommandLineParser parser;
    QString name;
};

// Parses a command's options; on --help prints and returns Success, on a bad
// argument prints the reason and returns UsageError, else -1 to go on.
int parse(Command &c, const QStringList &arguments, FILE *out, FILE *err, int minPositional, int maxPositional)
{
    // The help option is added here, after each subcommand's own options, so every subcommand
    // knows --help.
    c.parser.addHelpOption();
    if (!c.parser.parse(arguments)) {
        println(err, tr("stowpack %1: %2").arg(c.name, c.parser.errorText()));
        println(err, tr("Try 'stowpack %1 --help'.").arg(c.name));
        return StowpackCommand::UsageError;
    }
    if (c.parser.isSet(QStringLiteral("help"))) {
        QString help = c.parser.helpText();
        // Only a " [options]" on the first line of Qt's help text counts; text further down is
        // left as it is.
        const int lineEnd = help.indexOf(QLatin1Char('\n'));
        const int optionsAt = help.indexOf(QLatin1String(" [options]"));
        if (optionsAt >= 0 && optionsAt < lineEnd) // name the command, not the binary's path
            help.replace(0, optionsAt, tr("Usage: stowpack %1").arg(c.name));
        print(out, help);
        return StowpackCommand::Success;
    }
    const int n = c.parser.positionalArguments().size();
    // A negative maxPositional means there is no upper bound, as index uses for its list of names.
    if (n < minPositional || (maxPositional >= 0 && n > maxPositional)) {
        println(err, n < minPositional ? tr("stowpack %1: missing arguments").arg(c.name)
                                       : tr("stowpack %1: too many arguments").arg(c.name));
        println(err, tr("Try 'stowpack %1 --help'.").arg(c.name));
        return StowpackCommand::UsageError;
    }
    // Success is exit code 0, so -1 is returned instead; callers return any value of 0 or more as
    // the exit code.
    return -1;
}

int usage(FILE *err, const QString &command, const QString &message)
{
    println(err, tr("stowpack %1: %2").arg(command, message));
    return StowpackCommand::UsageError;
}

int failed(FILE *err, const QString &command, const QString &message, const std::atomic<bool> *cancel)
{
    // When the cancel flag is set, the run ends with Interrupted and the given message is not
    // printed.
    if (cancel && cancel->load()) {
        println(err, tr("stowpack %1: interrupted; nothing was left behind").arg(command));
        return StowpackCommand::Interrupted;
    }
    println(err, tr("stowpack %1: %2").arg(command, message));
    return StowpackCommand::Failure;
}

QString count(qint64 n, const QString &one, const QString &many)
{
    // The singular form is chosen only for exactly 1, and n is then filled in: count(0, "%1 file",
    // "%1 files") gives "0 files".
    return (n == 1 ? one : many).arg(n);
}

// The package.info a PACKAGE argument names. The output folder of a
// multi-disc build holds it in its first disc folder (DVD1/package.info):
// that one is taken when it is the only first disc there.
QString packageInfoPath(const QString &argument, QString *note)
{
    // A path that is not a folder is taken as the package.info itself, whether or not it exists.
    const QFileInfo info(argument);
    if (!info.isDir())
        return argument;
    const QDir folder(argument);
    const QString direct = folder.filePath(QStringLiteral("package.info"));
    if (QFileInfo::exists(direct))
        return direct;
    QStringList firstDiscs;
    // Matches names that end in "1" after a non-digit: "DVD1" matches, "DVD11" and a bare "1" do
    // not.
    static const QRegularExpression firstDisc(QStringLiteral("[^0-9]1$"));
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (firstDisc.match(name).hasMatch() && QFileInfo::exists(folder.filePath(name + QStringLiteral("/package.info"))))
            firstDiscs.append(folder.filePath(name + QStringLiteral("/package.info")));
    }
    if (firstDiscs.size() == 1)
        return firstDiscs.constFirst();
    if (firstDiscs.size() > 1) {
        QStringList shown;
        for (const QString &f : qAsConst(firstDiscs))
            shown.append(native(f));
        *note = tr("%1 holds no package.info, but several first discs do: %2; name one of them")
                    .arg(native(argument), shown.join(QStringLiteral(", ")));
    }
    // With no first disc, or with several, the folder's own package.info path is returned. Only
    // the case of several also sets note, which list() reports as a failure.
    return direct;
}

bool readAgreement(const QString &fileName, QString *text, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("Cannot read agreement %1: %2").arg(native(fileName), file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is dropped, so it does not become the agreement's first character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    *text = QString::fromUtf8(bytes);
    // Invalid sequences decode to U+FFFD and so do not survive the way back.
    if (text->toUtf8() != bytes) {
        *error = tr("Agreement %1 is not UTF-8 text").arg(native(fileName));
        return false;
    }
    return true;
}

int build(const QStringList &arguments, FILE *out, FILE *err, const std::atomic<bool> *cancel)
{
    Command c;
    c.name = QStringLiteral("build");
    QCommandLineParser &p = c.parser;
    p.setApplicationDescription(tr("Packs every file below SOURCE into a new package in OUTPUT.\n"
                                   "OUTPUT must not exist yet or be empty; it appears only when the\n"
                                   "package is complete.\n"
                                   "A SIZE is bytes, or a number with a unit: K, M, G (also KiB, MiB, GiB)\n"
                                   "count 1024, 1024^2, 1024^3 bytes; KB, MB, GB count 10^3, 10^6, 10^9."));
    p.addPositionalArgument(QStringLiteral("SOURCE"), tr("Folder whose files are packed."));
    p.addPositionalArgument(QStringLiteral("OUTPUT"), tr("Folder that receives the package."));
    const QCommandLineOption title({ QStringLiteral("t"), QStringLiteral("title") }, tr("Window title of the installer."), tr("TEXT"));
    const QCommandLineOption product({ QStringLiteral("p"), QStringLiteral("product") }, tr("Product name."), tr("TEXT"));
    const QCommandLineOption agreement({ QStringLiteral("a"), QStringLiteral("agreement") },
                                       tr("UTF-8 file with the agreement text, plain or rich text."), tr("FILE"));
    const QCommandLineOption format({ QStringLiteral("f"), QStringLiteral("format") },
                                    tr("Format version: 1.2, 1.3 or 1.4 (default)."), tr("VERSION"), QStringLiteral("1.4"));
    const QCommandLineOption type(QStringLiteral("type"), tr("Package type, for example orvikroompack (1.3 and 1.4)."), tr("TYPE"));
    const QCommandLineOption containerSize(QStringLiteral("container-size"),
                                           tr("Most data bytes per container (default 1GiB, or an eighth of the disc)."),
                                           tr("SIZE"));
    const QCommandLineOption discCapacity(QStringLiteral("disc-capacity"),
                                          tr("Split the package over numbered disc folders of this size (or cd, dvd, "
                                             "dvd-dl, bd). A disc holds package.info and at least 64 KiB of data."),
                                          tr("SIZE"));
    const QCommandLineOption discFolder(QStringLiteral("disc-folder"), tr("Name of the disc folders before their number (default DVD)."),
                                        tr("NAME"), QStringLiteral("DVD"));
    const QCommandLineOption discName(QStringLiteral("disc-name"),
                                      tr("Disc name shown by the installer; %1 is the disc number (default: the "
                                         "disc folder's name, or \"Disc %1\")."),
                                      tr("TEXT"));
    const QCommandLineOption jobs({ QStringLiteral("j"), QStringLiteral("jobs") }, tr("Containers built at once (default: one per core)."), tr("N"));
    const QCommandLineOption deflateLevel(QStringLiteral("deflate-level"),
                                          tr("Deflate level of the containers: 0 or fast (stored blocks, the default; "
                                             "the quickest to build and to install), huffman, or 1 to 9 "
                                             "(about 1 % smaller, several times slower to build)."),
                                          tr("LEVEL"));
    const QCommandLineOption quiet({ QStringLiteral("q"), QStringLiteral("quiet") }, tr("No progress bar."));
    p.addOptions({ title, product, agreement, format, type, containerSize, discCapacity, discFolder, discName, jobs,
                   deflateLevel, quiet });
    const int parsed = parse(c, arguments, out, err, 2, 2);
    // -1 means parsing succeeded. Any other value is an exit code parse() has already decided on
    // and printed for.
    if (parsed >= 0)
        return parsed;

    PackageOptions o;
    o.sourceDir = p.positionalArguments().at(0);
    o.outputDir = p.positionalArguments().at(1);
    o.title = p.value(title);
    o.productName = p.value(product);
    o.formatVersion = p.value(format);
    o.packageType = p.value(type);
    o.discFolderPrefix = p.value(discFolder);
    o.discNameTemplate = p.value(discName);
    if (p.isSet(containerSize)) {
        // parseSize returns -1 for any text it refuses, so this one check covers bad text as well
        // as zero.
        o.containerLimit = StowpackCommand::parseSize(p.value(containerSize));
        if (o.containerLimit <= 0)
            return usage(err, c.name, tr("invalid container size \"%1\"").arg(p.value(containerSize)));
    }
    if (p.isSet(discCapacity)) {
        o.discCapacity = StowpackCommand::parseSize(p.value(discCapacity));
        if (o.discCapacity <= 0)
            return usage(err, c.name, tr("invalid disc capacity \"%1\"").arg(p.value(discCapacity)));
    }
    if (p.isSet(jobs)) {
        bool ok = false;
        o.threads = p.value(jobs).toInt(&ok);
        // A count outside 1..1024 is a usage error, just like text that is not a number.
        if (!ok || o.threads < 1 || o.threads > 1024)
            return usage(err, c.name, tr("invalid number of jobs \"%1\"").arg(p.value(jobs)));
    }
    if (p.isSet(deflateLevel) && !PackageBuilder::parseDeflateLevel(p.value(deflateLevel), &o.deflateLevel))
        return usage(err, c.name, tr("invalid deflate level \"%1\"").arg(p.value(deflateLevel)));
    if (p.isSet(agreement)) {
        QString error;
        // An unreadable agreement, or one that is not UTF-8, ends with Failure, not UsageError.
        if (!readAgreement(p.value(agreement), &o.agreementText, &error))
            return failed(err, c.name, error, cancel);
    }

    PackageBuilder builder(o);
    // Problems with the options taken together are reported as usage errors, before build()
    // starts.
    if (!builder.validate())
        return usage(err, c.name, builder.errorString());
    // The bar goes to err, so out carries only the summary line; the bar stays silent when err is
    // not a terminal.
    ProgressBar bar(err, tr("Packing"), !p.isSet(quiet));
    builder.setCancelFlag(cancel);
    builder.setProgressHandler([&bar](qint64 done, qint64 total) { bar.update(done, total); });
    const bool ok = builder.build();
    // The bar is removed before any message is printed, so the message starts on a clean line.
    bar.finish();
    if (!ok)
        return failed(err, c.name, builder.errorString(), cancel);

    const PackageDescription &d = builder.description();
    qint64 total = 0;
    // The size in the summary is the sum of the description's container sizes.
    for (qint64 s : d.containerSizes)
        total += s;
    println(out, tr("Packed %1 (%2) into %3 on %4: %5")
                     .arg(count(builder.files().size(), tr("%1 file"), tr("%1 files")),
                          ProgressBar::formatBytes(total),
                          count(d.containerFiles.size(), tr("%1 container"), tr("%1 containers")),
                          count(qMax(1, builder.discFolders().size()), tr("%1 disc"), tr("%1 discs")),
                          native(builder.packageInfoFolder() + QLatin1String("/package.info"))));
    return StowpackCommand::Success;
}

int index(const QStringList &arguments, FILE *out, FILE *err)
{
    Command c;
    c.name = QStringLiteral("index");
    QCommandLineParser &p = c.parser;
    p.setApplicationDescription(tr("Writes FOLDER/package.info as a multi-folder index: the installer then offers\n"
                                   "the packages in the named sub-folders, or in all of them for \"*\"."));
    p.addPositionalArgument(QStringLiteral("FOLDER"), tr("Folder that holds the packages' sub-folders."));
    p.addPositionalArgument(QStringLiteral("NAME"), tr("Sub-folders in install order, or a single \"*\"."), QStringLiteral("NAME...|*"));
    const QCommandLineOption noCheck(QStringLiteral("no-check"), tr("Do not require a package.info in each named sub-folder."));
    p.addOption(noCheck);
    // At least the folder and one name are required, with no upper limit.
    const int parsed = parse(c, arguments, out, err, 2, -1);
    if (parsed >= 0)
        return parsed;
    QStringList names = p.positionalArguments();
    // The first positional argument is the folder; what remains are the sub-folder names, or "*".
    const QString folder = names.takeFirst();
    const QString target = QDir(folder).filePath(QStringLiteral("package.info"));
    QFile existing(target);
    // An existing package.info is replaced only when its first bytes start with "SUBDIR", so an
    // existing empty file is refused. When the file cannot be opened, for instance because it does
    // not exist, the write goes ahead.
    if (existing.open(QIODevice::ReadOnly) && !existing.read(6).startsWith("SUBDIR"))
        return failed(err, c.name, tr("%1 holds a package, not an index; refusing to replace it").arg(native(target)), nullptr);
    QString error;
    // Sub-folders are checked unless --no-check is given.
    if (!MultiFolderIndex::write(folder, names, !p.isSet(noCheck), &error))
        return failed(err, c.name, error, nullptr);
    println(out, tr("Wrote %1").arg(native(target)));
    return StowpackCommand::Success;
}

int list(const QStringList &arguments, FILE *out, FILE *err, const std::atomic<bool> *cancel, bool verify)
{
    Command c;
    // list and verify share this code. verify prints neither the description nor the entries, and
    // it ends with an OK line when no problem was found.
    c.name = verify ? QStringLiteral("verify") : QStringLiteral("list");
    QCommandLineParser &p = c.parser;
    p.setApplicationDescription(verify
        ? tr("Reads a package as the installer does and checks every layer of every container:\n"
             "scrambling and packed CRCs, the FLAC stream, the entry stream, entry paths and the\n"
             "byte count package.info gives each container. Every problem is reported; the exit\n"
             "code is 1 when there is any.")
        : tr("Prints a package's description and the entries of its containers."));
    p.addPositionalArgument(QStringLiteral("PACKAGE"), tr("package.info, or the folder that holds it."));
    const QCommandLineOption quiet({ QStringLiteral("q"), QStringLiteral("quiet") }, tr("No progress bar."));
    p.addOption(quiet);
    const int parsed = parse(c, arguments, out, err, 1, 1);
    if (parsed >= 0)
        return parsed;

    QString note;
    // note is set only when several first discs make the argument ambiguous, and that ends the
    // command before anything is read.
    const QString infoPath = packageInfoPath(p.positionalArguments().first(), &note);
    if (!note.isEmpty())
        return failed(err, c.name, note, nullptr);
    PackageInspector inspector(infoPath);
    // list loads the description on its own first, so it can print it before the containers are
    // walked; verify goes straight to inspect().
    if (!verify && !inspector.loadDescription()) {
        for (const QString &problem : inspector.problems())
            println(err, tr("stowpack %1: %2").arg(c.name, problem));
        return StowpackCommand::Failure;
    }
    if (!verify) {
        const PackageDescription &d = inspector.description();
        println(out, tr("Format:         %1").arg(d.formatVersion));
        println(out, tr("Title:          %1").arg(d.title));
        println(out, tr("Product:        %1").arg(d.productName));
        println(out, tr("Installed size: %1 MB").arg(d.installedSizeMB));
        println(out, tr("Package type:   %1").arg(d.extraProperties.value(QStringLiteral("type")).toString()));
        println(out, tr("Agreement:      %1 characters").arg(d.agreementText.size()));
        println(out, tr("Containers:"));
        for (int i = 0; i < d.containerFiles.size(); ++i)
            println(out, QStringLiteral("  %1  %2  %3").arg(d.containerSizes.at(i), 14).arg(d.discNames.at(i), native(d.containerFiles.at(i))));
    }

    ProgressBar bar(err, verify ? tr("Verifying") : tr("Reading"), !p.isSet(quiet));
    inspector.setCancelFlag(cancel);
    inspector.setProgressHandler([&bar](qint64 done, qint64 total) { bar.update(done, total); });
    const bool ok = inspector.inspect();
    bar.finish();
    // An interrupted inspection ends here with Interrupted, before any entries or problems are
    // printed.
    if (cancel && cancel->load()) {
        println(err, tr("stowpack %1: interrupted").arg(c.name));
        return StowpackCommand::Interrupted;
    }
    if (!verify) {
        println(out, tr("Entries:"));
        for (const PackageInspector::Entry &e : inspector.entries())
            println(out, QStringLiteral("  %1  %2").arg(e.size, 14).arg(e.path));
    }
    // Problems go to err in the order they were found, for list too; any problem makes the exit
    // code Failure.
    for (const QString &problem : inspector.problems())
        println(err, tr("stowpack %1: %2").arg(c.name, problem));
    if (!ok)
        return StowpackCommand::Failure;
    // The OK line appears only for verify, and only when inspect() reported success.
    if (verify)
        println(out, tr("OK: %1, %2")
                         .arg(count(inspector.description().containerFiles.size(), tr("%1 container"), tr("%1 containers")),
                              count(inspector.entries().size(), tr("%1 entry"), tr("%1 entries"))));
    return StowpackCommand::Success;
}

int unscramble(const QStringList &arguments, FILE *out, FILE *err, const std::atomic<bool> *cancel)
{
    Command c;
    c.name = QStringLiteral("unscramble");
    QCommandLineParser &p = c.parser;
    p.setApplicationDescription(tr("Turns installed (scrambled) files into their plain bytes. INPUT and OUTPUT\n"
                                   "are both files, or both folders (OUTPUT then must not exist or be empty)."));
    p.addPositionalArgument(QStringLiteral("INPUT"), tr("Installed file or folder."));
    p.addPositionalArgument(QStringLiteral("OUTPUT"), tr("Where the plain file or folder goes."));
    const QCommandLineOption reverse({ QStringLiteral("r"), QStringLiteral("reverse") },
                                     tr("Scramble plain files into their installed form instead."));
    p.addOption(reverse);
    const int parsed = parse(c, arguments, out, err, 2, 2);
    if (parsed >= 0)
        return parsed;
    const QString input = p.positionalArguments().at(0);
    const QString output = p.positionalArguments().at(1);
    const auto direction = p.isSet(reverse) ? ScrambleFiles::Scramble : ScrambleFiles::Unscramble;
    QString error;
    const QFileInfo info(input);
    // A missing input is caught first, because neither a file nor a folder would describe it.
    if (!info.exists())
        return failed(err, c.name, tr("%1 does not exist").arg(native(input)), nullptr);
    // A single file counts as 1; transformTree overwrites the count with the number of files it
    // mirrored.
    int files = 1;
    // A folder input goes to transformTree; anything else is treated as a single file.
    const bool ok = info.isDir() ? ScrambleFiles::transformTree(input, output, direction, cancel, &error, &files)
                                 : ScrambleFiles::transformFile(input, output, direction, &error);
    if (!ok)
        return failed(err, c.name, error, cancel);
    println(out, tr("Wrote %1").arg(count(files, tr("%1 file"), tr("%1 files"))));
    return StowpackCommand::Success;
}

} // namespace

qint64 StowpackCommand::parseSize(const QString &text)
{
    // The text is trimmed and lower-cased, so "DVD", " 4GiB " and "4gib" are all accepted.
    const QString t = text.trimmed().toLower();
    // Named media map straight to fixed byte counts, with no unit arithmetic.
    if (t == QLatin1String("cd"))
        return 737280000LL;
    if (t == QLatin1String("dvd"))
        return 4707319808LL;
    if (t == QLatin1String("dvd-dl"))
        return 8543666176LL;
    if (t == QLatin1String("bd"))
        return 25025314816LL;
    // The pattern is an integer, an optional fraction after ".", optional blanks, then an optional
    // unit.
    static const QRegularExpression re(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?\\s*(b|k|m|g|t|kb|mb|gb|tb|kib|mib|gib|tib)?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return -1;
    const QString unit = m.captured(3);
    long double factor = 1;
    if (!unit.isEmpty() && unit != QLatin1String("b")) {
        // Two-letter units (kb, mb, gb, tb) count in powers of 1000. One-letter units and the "ib"
        // forms count in powers of 1024.
        const bool decimal = unit.size() == 2;
        // The first letter of the unit gives the power: k is 1, m 2, g 3, t 4. For example, "1.5k"
        // has factor 1024 and gives 1536, and "2gb" has factor 10^9 and gives 2000000000.
        const int power = QStringLiteral("kmgt").indexOf(unit.at(0)) + 1;
        for (int i = 0; i < power; ++i)
            factor *= decimal ? 1000 : 1024;
    }
    // The number is rebuilt as "integer.fraction", so a single conversion handles both forms.
    const long double value = (m.captured(1) + QLatin1Char('.') + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2))).toDouble() * factor;
    // Refused with -1: values under one byte, such as "0"; values past the 9e18 ceiling, which
    // stays under the qint64 range; and a fraction without a unit, such as "1.5", which would be
    // part of a byte.
    if (value < 1 || value > 9.0e18L || (m.captured(2).size() > 0 && unit.isEmpty()))
        return -1;
    // The conversion truncates: "1.1k" is 1126.4 bytes and becomes 1126.
    return qint64(value);
}

int StowpackCommand::run(const QStringList &arguments, FILE *out, FILE *err, const std::atomic<bool> *cancel)
{
    // arguments[0] is the program; value() gives an empty string when no command follows it.
    const QString command = arguments.value(1);
    if (command.isEmpty()) {
        // Without a command, the overview goes to err and counts as a usage error; when help is
        // asked for, it goes to out with success.
        print(err, tr(Overview));
        return UsageError;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        print(out, tr(Overview));
        return Success;
    }
    if (command == QLatin1String("--version")) {
        println(out, QStringLiteral("stowpack %1").arg(QStringLiteral(STOWPACK_VERSION)));
        return Success;
    }
    QStringList rest = arguments.mid(1);
    // The subcommand's list starts with "stowpack NAME" in place of the program path, because
    // QCommandLineParser skips its first element as the program name.
    rest[0] = QStringLiteral("stowpack ") + command;
    if (command == QLatin1String("build"))
        return build(rest, out, err, cancel);
    if (command == QLatin1String("index"))
        return index(rest, out, err);
    if (command == QLatin1String("list"))
        return list(rest, out, err, cancel, false);
    if (command == QLatin1String("verify"))
        return list(rest, out, err, cancel, true);
    if (command == QLatin1String("unscramble"))
        return unscramble(rest, out, err, cancel);
    println(err, tr("stowpack: unknown command \"%1\"; try 'stowpack --help'.").arg(command));
    return UsageError;
}

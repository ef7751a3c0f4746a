/*
 * Reads the program's options in two steps. normalized rewrites the Windows spellings /SILENT, /?,
 * /DIR= and /LOG= as double-dash options, and parse runs QCommandLineParser over the result, fills
 * the members and checks which modes and options go together. isCommandLineRun applies the same
 * rewriting to the raw argv. helpText builds the usage text from a table of spellings and
 * translatable descriptions laid out in one column.
 */
#include "stowmastercommandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

namespace {

// A spelling with its placeholder, and a description that is only marked for translation and is
// translated when the help text is built.
struct OptionText
{
    const char *spelling;
    const char *description;
};

// One line each in --help; the order is the order of a typical call.
const OptionText optionTexts[] = {
    { "--silent", QT_TRANSLATE_NOOP("StowmasterCommandLine", "install without the wizard (needs --dir and, for a package with an agreement, --accept-agreement)") },
    { "--dir PATH", QT_TRANSLATE_NOOP("StowmasterCommandLine", "destination folder; a new folder is created inside an existing one") },
    { "--accept-agreement", QT_TRANSLATE_NOOP("StowmasterCommandLine", "accept the package's agreement text") },
    { "--media PATH", QT_TRANSLATE_NOOP("StowmasterCommandLine", "folder (or package.info) of the package; default: beside the program") },
    { "--ignore-space", QT_TRANSLATE_NOOP("StowmasterCommandLine", "install even when the destination has too little free space") },
    { "--only NAME", QT_TRANSLATE_NOOP("StowmasterCommandLine", "multi-folder package: install, verify or repair only this sub-folder (repeat, or separate names by commas)") },
    { "--verify", QT_TRANSLATE_NOOP("StowmasterCommandLine", "compare the library installed in --dir with the package; writes nothing") },
    { "--repair", QT_TRANSLATE_NOOP("StowmasterCommandLine", "rewrite the missing and damaged files of the library in --dir") },
    { "--log FILE", QT_TRANSLATE_NOOP("StowmasterCommandLine", "append the install log to FILE instead of the default log") },
    { "--help", QT_TRANSLATE_NOOP("StowmasterCommandLine", "show these options and exit") },
};

} // namespace

QStringList StowmasterCommandLine::normalized(const QStringList &arguments)
{
    QStringList out;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // The program name is never rewritten. Only arguments that start with a slash are
        // candidates, so a value such as /tmp/x after --dir also gets here, matches no spelling
        // and passes through unchanged.
        if (i == 0 || !a.startsWith(QLatin1Char('/'))) {
            out << a;
            continue;
        }
        const int eq = a.indexOf(QLatin1Char('='));
        // Only the name is upper-cased, so /dir=C:\Apps becomes --dir C:\Apps with the value's
        // case kept; /SILENT=1 or /DIR without "=" stay as they are, and parse later refuses them
        // as unexpected arguments.
        const QString name = (eq < 0 ? a : a.left(eq)).toUpper();
        const QString value = eq < 0 ? QString() : a.mid(eq + 1);
        if (name == QLatin1String("/SILENT") && eq < 0)
            out << QStringLiteral("--silent");
        else if (name == QLatin1String("/?") && eq < 0)
            out << QStringLiteral("--help");
        else if (name == QLatin1String("/DIR") && eq >= 0)
            out << QStringLiteral("--dir") << value;
        else if (name == QLatin1String("/LOG") && eq >= 0)
            out << QStringLiteral("--log") << value;
        else
            out << a;
    }
    return out;
}

bool StowmasterCommandLine::isCommandLineRun(int argc, char **argv)
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QFile::decodeName(argv[i]);
    // Qt's own options have one dash; ours have two (or are the help switches).
    const QStringList args = normalized(raw);
    // Index 0 is the program name. Any double-dash argument counts, even an unknown one such as
    // --foo.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.startsWith(QLatin1String("--")) || a == QLatin1String("-h") || a == QLatin1String("-?")
            || a == QLatin1String("-help"))
            return true;
    }
    return false;
}

bool StowmasterCommandLine::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool StowmasterCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // In this mode a single-dash word such as -help is read as one option, not as the letters -h
    // -e -l -p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{ QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help") });
    const QCommandLineOption silent(QStringLiteral("silent"));
    const QCommandLineOption verify(QStringLiteral("verify"));
    const QCommandLineOption repair(QStringLiteral("repair"));
    const QCommandLineOption dir(QStringLiteral("dir"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption media(QStringLiteral("media"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption only(QStringLiteral("only"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption accept(QStringLiteral("accept-agreement"));
    const QCommandLineOption ignoreSpace(QStringLiteral("ignore-space"));
    parser.addOptions({ help, silent, verify, repair, dir, media, log, only, accept, ignoreSpace });

    // QCommandLineParser skips the program name at index 0. Normalizing here as well means parse
    // and isCommandLineRun accept the same spellings.
    if (!parser.parse(normalized(arguments)))
        return fail(parser.errorText());
    // Help takes precedence: once it is set, positional arguments and conflicting modes are not
    // checked.
    if (parser.isSet(help)) {
        m_mode = Help;
        return true;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(tr("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    // Counting the three flags catches any pair; for example, --silent --verify gives 2 and fails.
    const int modes = int(parser.isSet(silent)) + int(parser.isSet(verify)) + int(parser.isSet(repair));
    if (modes > 1)
        return fail(tr("Use only one of --silent, --verify and --repair."));
    m_mode = parser.isSet(silent) ? Silent : parser.isSet(verify) ? Verify : parser.isSet(repair) ? Repair : Wizard;

    // An option given twice is a mistake in a script; taking either value silently would hide it.
    for (const QCommandLineOption *o : { &dir, &media, &log }) {
        if (parser.values(*o).size() > 1)
            return fail(tr("--%1 may be given only once.").arg(o->names().constFirst()));
    }
    m_dir = parser.value(dir);
    m_media = parser.value(media);
    m_log = parser.value(log);
    m_acceptAgreement = parser.isSet(accept);
    m_ignoreSpace = parser.isSet(ignoreSpace);
    // --only may be repeated, and each value may list names: --only a,,b --only " c" yields a, b
    // and c, with empty pieces dropped.
    for (const QString &value : parser.values(only)) {
        for (const QString &name : value.split(QLatin1Char(','))) {
            if (!name.trimmed().isEmpty())
                m_only << name.trimmed();
        }
    }

    for (const QCommandLineOption *o : { &dir, &media, &log, &only }) {
        // A value of only spaces counts as missing. For --only, parser.value gives the last value
        // given, so only that one is checked here.
        if (parser.isSet(*o) && parser.value(*o).trimmed().isEmpty())
            return fail(tr("--%1 needs a value.").arg(o->names().constFirst()));
    }

    if (m_mode == Wizard) {
        // --log is not in this list, so --log on its own still leaves the wizard mode.
        for (const QCommandLineOption *o : { &dir, &media, &only, &accept, &ignoreSpace }) {
            if (parser.isSet(*o))
                return fail(tr("--%1 needs --silent, --verify or --repair.").arg(o->names().constFirst()));
        }
        return true;
    }
    // A --dir that was given has already been checked as not blank, so an empty value here means
    // --dir was absent.
    if (m_dir.isEmpty())
        return fail(tr("--dir is required with --silent, --verify and --repair."));
    // --verify and --repair accept --dir, --media, --log and --only, but not the two install-only
    // switches.
    if (m_mode != Silent) {
        for (const QCommandLineOption *o : { &accept, &ignoreSpace }) {
            if (parser.isSet(*o))
                return fail(tr("--%1 can only be used with --silent.").arg(o->names().constFirst()));
        }
    }
    return true;
}

QString StowmasterCommandLine::helpText()
{
    QString text = tr("Usage: stowmaster [options]") + QLatin1Char('\n')
                   + tr("Without options the installation wizard starts.") + QStringLiteral("\n\n");
    // The column is as wide as the longest spelling, --accept-agreement at 18 characters; the
    // negative field width pads on the right.
    int width = 0;
    for (const OptionText &o : optionTexts)
        width = qMax(width, int(qstrlen(o.spelling)));
    for (const OptionText &o : optionTexts) {
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(o.spelling), -width)
                    .arg(QCoreApplication::translate("StowmasterCommandLine", o.description));
    }
    text += QLatin1Char('\n')
            + tr("Windows spellings: /SILENT, /DIR=PATH, /LOG=FILE, /?") + QLatin1Char('\n')
            + tr("Exit codes: 0 success; 1 failed (rolled back) or, for --verify, differences found; "
                 "2 bad arguments or package; 3 cancelled (rolled back).")
            + QLatin1Char('\n');
    return text;
}

/*
 * Looks for the two options that end the program before it starts, in one pass over the arguments,
 * and returns the text to print. lumetraMain() calls it before it builds the application object: a
 * non-empty result is printed and ends the program, an empty one lets the start-up go on. The
 * usage text is only printed, so a line added to it makes no option work.
 */
#include "CommandLineHelp.h"

namespace {

// Must stay within Latin-1, because commandLineHelp() converts it with fromLatin1().
const char* const s_pszUsage =
    "Usage: Lumetra [FIRMWARE.zrm] [OPTION]...\n"
    "Connect RF power sensors and watch their measurements live.\n"
    "\n"
    "Window options (any case; also one a line in ~/.lmaoptions.txt):\n"
    "  --SENSOR TYPE      announce the sensor type TYPE alone, without a sensor\n"
    "                     scan and without the splash screen\n"
    "  --PROJECT FILE     read the settings from the project file FILE instead of\n"
    "                     the settings file\n"
    "  --WITH-FWUPDATE    create the firmware window (Sensor > Update Firmware);\n"
    "                     a first argument ending in .zrm is offered to it\n"
    "  --CLASSIC-LM       the continuous-average window alone, maximised, with a\n"
    "                     measurement started after every sensor scan\n"
    "  --NO-SPLASH        no splash screen\n"
    "  --NO-MULTI, --NO-TIMESLOT, --NO-STATISTICS, --NO-TRACE, --NO-SCRIPTING,\n"
    "  --NO-MONITOR, --NO-DATALOG, --NO-ANALYSIS, --NO-GAUGES, --NO-BARCHART,\n"
    "  --NO-OTA, --NO-FQX\n"
    "                     leave that window out\n"
    "  --DEBUG            debug lines in the message log\n"
    "  --update-db        rebuild the sensor database from its text form\n"
    "\n"
    "Command-line options only:\n"
    "  --NATIVE           no application style sheet (also any argument that\n"
    "                     contains STYLE, in any case)\n"
    "  --db-file=FILE     the text form of the sensor database (any case)\n"
    "  --no-portcheck     no TCP port check before a LAN sensor is opened\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "See lumetra(1) for the environment and the files of the program.\n";

} // namespace

QString commandLineHelp(const QStringList& lstArguments)
{
    // Entry 0 is the program path. With "--PROJECT -h --version" the match at 1 moves i to 2, the
    // loop goes on at 3, and the version is returned. Another option whose value is an argument of
    // its own needs the same skip.
    for (int i = 1; i < lstArguments.size(); ++i) {
        const QString sOption = lstArguments.at(i).toLower();
        if (sOption == QLatin1String("--help") || sOption == QLatin1String("-h"))
            return QString::fromLatin1(s_pszUsage);
        // The value of an option is no option: "--PROJECT -h" names a file.
        if (sOption == QLatin1String("--project") || sOption == QLatin1String("--sensor"))
            ++i;
        else if (sOption == QLatin1String("--version"))
            return QStringLiteral("Lumetra %1 (build %2, revision %3)\n")
                .arg(QStringLiteral(LUMETRA_VERSION), QStringLiteral(LUMETRA_BUILD_NUMBER),
                     QStringLiteral(LUMETRA_REVISION));
    }
    // Also reached when "--project" or "--sensor" comes last without a value: the skip then just
    // ends the loop.
    return QString();
}

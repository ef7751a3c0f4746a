<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<!-- Installer contexts (InstallerWizard, the page classes, DirSelectDialog) start below. -->
<context>
    <name>DestinationPage</name>
    <message>
        <source>Select Destination Location</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>Where should the library files be installed?</source>
        <translation>Wohin sollen die Bibliotheksdateien installiert werden?</translation>
    </message>
    <message>
        <source>Setup will install the module files in the following folder.</source>
        <translation>Das Setup installiert die Moduldateien in den folgenden Ordner.</translation>
    </message>
    <message>
        <source>To continue, click Next. If you would like to select a different folder, browse the list of content folders or enter a new folder name.</source>
        <translation>Klicken Sie auf Weiter, um fortzufahren. Um einen anderen Ordner zu wählen, suchen Sie ihn in der Liste der Inhaltsordner aus oder geben Sie einen neuen Ordnernamen ein.</translation>
    </message>
    <message>
        <source>&amp;Existing content folder</source>
        <translation>&amp;Vorhandener Inhaltsordner</translation>
    </message>
    <message>
        <source>&amp;Manage...</source>
        <translation>Verw&amp;alten...</translation>
    </message>
    <message>
        <source>New &amp;folder</source>
        <translation>Neuer &amp;Ordner</translation>
    </message>
    <message>
        <source>B&amp;rowse...</source>
        <translation>Du&amp;rchsuchen...</translation>
    </message>
    <message>
        <source>Space information</source>
        <translation>Speicherplatzangaben</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Warning: Installation package does not contain information about installed product size.
Please ensure that you have enough disk space to install this package.</source>
        <translation>Warnung: Das Paket gibt die Größe des installierten Produkts nicht an.
Bitte sorgen Sie für genügend freien Speicherplatz.</translation>
    </message>
    <message>
        <source>At least %1 of free disk space is required</source>
        <translation>Mindestens %1 freier Speicherplatz wird benötigt</translation>
    </message>
    <message>
        <source>Select a destination folder...</source>
        <translation>Zielordner wählen...</translation>
    </message>
    <message>
        <source>Validation</source>
        <translation>Überprüfung</translation>
    </message>
    <message>
        <source>You have to browse to a folder before continuing.</source>
        <translation>Bitte wählen Sie einen Ordner, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>Invalid Destination</source>
        <translation>Ungültiges Ziel</translation>
    </message>
    <message>
        <source>Cannot install to source directory. Please choose a different destination folder.</source>
        <translation>In den Quellordner kann nicht installiert werden. Bitte wählen Sie einen anderen Zielordner.</translation>
    </message>
    <message>
        <source>This folder is not available.</source>
        <translation>Dieser Ordner ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Folders can only be created inside existing folders.</source>
        <translation>Ordner können nur innerhalb vorhandener Ordner angelegt werden.</translation>
    </message>
    <message>
        <source>Cannot create a new folder.</source>
        <translation>Der neue Ordner kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Invalid folder was specified.</source>
        <translation>Es wurde ein ungültiger Ordner angegeben.</translation>
    </message>
    <message>
        <source>Folder is not writable.</source>
        <translation>In diesen Ordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Achtung</translation>
    </message>
    <message>
        <source>The destination directory doesn&apos;t have
enough free space for the installation.
    %1 (%2 free, needed %3 more)

Please press Ok and specify a different directory.</source>
        <translation>Im Zielordner ist nicht genügend
freier Speicherplatz für die Installation.
    %1 (%2 frei, %3 mehr benötigt)

Bitte klicken Sie auf OK und geben Sie einen anderen Ordner an.</translation>
    </message>
    <message>
        <source>Destination location:</source>
        <translation>Zielort:</translation>
    </message>
    <message>
        <source>Module size:</source>
        <translation>Modulgröße:</translation>
    </message>
    <message>
        <source>Installed components:</source>
        <translation>Installierte Komponenten:</translation>
    </message>
    <message>
        <source>Setting Orvik RoomPack folder setting...</source>
        <translation>Ordner für Orvik-RoomPacks wird eingetragen...</translation>
    </message>
    <message>
        <source>Adding path to repository...</source>
        <translation>Pfad wird in die Inhaltsliste aufgenommen...</translation>
    </message>
    <message>
        <source>Please enter the full path of the folder, not only its name.</source>
        <translation>Bitte geben Sie den vollständigen Pfad des Ordners an, nicht nur seinen Namen.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>The library was installed to %1, but it could not be registered:
%2

Add the folder with Shelfwarden once the settings can be saved.</source>
        <translation>Die Bibliothek wurde in %1 installiert, konnte aber nicht eingetragen werden:
%2

Fügen Sie den Ordner mit Shelfwarden hinzu, sobald die Einstellungen gespeichert werden können.</translation>
    </message>
    <message>
        <source>Already installed:</source>
        <translation>Bereits installiert:</translation>
    </message>
    <message>
        <source>Files already in %1: %2. Files of this package in it will be replaced.</source>
        <translation>Dateien bereits in %1: %2. Dateien dieses Pakets darin werden ersetzt.</translation>
    </message>
</context>
<context>
    <name>DirSelectDialog</name>
    <message>
        <source>Stowmaster</source>
        <translation>Stowmaster</translation>
    </message>
    <message>
        <source>Select &amp;components to install:</source>
        <translation>&amp;Komponenten zur Installation auswählen:</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>&amp;Destination folder:</source>
        <translation>&amp;Zielordner:</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Install</source>
        <translation>&amp;Installieren</translation>
    </message>
    <message>
        <source>Validation</source>
        <translation>Überprüfung</translation>
    </message>
    <message>
        <source>Please specify a destination folder before continuing.</source>
        <translation>Bitte geben Sie einen Zielordner an, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>The specified destination folder is not writable.</source>
        <translation>In den angegebenen Zielordner kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Select a destination folder...</source>
        <translation>Zielordner auswählen...</translation>
    </message>
</context>
<context>
    <name>InstallerWizard</name>
    <message>
        <source>Fatal error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <source>Sarvok Vavadezur Stowmaster [Dornwick]</source>
        <translation>Sarvok Vavadezur Stowmaster [Dornwick]</translation>
    </message>
    <message>
        <source>This package.info file is incomplete.
If this is a downloaded package, please ensure
that the entire package is downloaded before
starting the stowmaster.</source>
        <translation>Diese package.info-Datei ist unvollständig.
Wenn es sich um ein heruntergeladenes Paket handelt,
stellen Sie bitte sicher, dass das ganze Paket geladen ist,
bevor Sie den Stowmaster starten.</translation>
    </message>
    <message>
        <source>Stowmaster</source>
        <translation>Stowmaster</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Installation</translation>
    </message>
    <message>
        <source>A newer version of the Stowmaster
is needed to install this package.</source>
        <translation>Zur Installation dieses Pakets wird eine
neuere Version des Stowmasters benötigt.</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Do you really want to terminate installation?

Note, that all installed files will be deleted.</source>
        <translation>Möchten Sie die Installation wirklich abbrechen?

Beachten Sie, dass alle installierten Dateien gelöscht werden.</translation>
    </message>
    <message>
        <source>Aborting installation...</source>
        <translation>Installation wird abgebrochen...</translation>
    </message>
    <message>
        <source>&lt;style type=&quot;text/css&quot;&gt;P {font-weight: normal; font-size: 11px;}&lt;/style&gt;&lt;P&gt;Please locate &lt;i&gt;package.info&lt;/i&gt; file on dornwick Sarvok Vavadezur DVD&lt;/P&gt;</source>
        <translation>&lt;style type=&quot;text/css&quot;&gt;P {font-weight: normal; font-size: 11px;}&lt;/style&gt;&lt;P&gt;Bitte wählen Sie die Datei &lt;i&gt;package.info&lt;/i&gt; auf der DVD von dornwick Sarvok Vavadezur&lt;/P&gt;</translation>
    </message>
    <message>
        <source>Select package.info file from the installation media...</source>
        <translation>package.info-Datei auf dem Installationsmedium wählen...</translation>
    </message>
    <message>
        <source>package.info (*.info)</source>
        <translation>package.info (*.info)</translation>
    </message>
    <message>
        <source>Cannot open package.info file</source>
        <translation>Die Datei package.info kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Error opening file</source>
        <translation>Fehler beim Öffnen der Datei</translation>
    </message>
    <message>
        <source>Could not open file %1. File in use?</source>
        <translation>Die Datei %1 konnte nicht geöffnet werden. Wird sie gerade verwendet?</translation>
    </message>
    <message>
        <source>Processing %1 of %2</source>
        <translation>%1 von %2 wird verarbeitet</translation>
    </message>
    <message>
        <source>Please put %1 that contains %2 to the following location
and press Ok to continue.</source>
        <translation>Bitte legen Sie %1 mit %2 an den folgenden Ort
und klicken Sie auf OK, um fortzufahren.</translation>
    </message>
    <message>
        <source>Writing %1...</source>
        <translation>%1 wird geschrieben...</translation>
    </message>
    <message>
        <source>Error writing %1</source>
        <translation>Fehler beim Schreiben von %1</translation>
    </message>
    <message>
        <source>&lt;style type=&quot;text/css&quot;&gt;P {font-weight: normal; font-size: 11px;}&lt;/style&gt;&lt;p&gt;Cannot create output file %1.&lt;br&gt;
Your installation data might be corrupted.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;

&lt;p&gt;&lt;b&gt;HDD and USB Flash-Drive:&lt;/b&gt; There is a problem accessing
the installer or writing the output data. Please check connectivity
and integrity of the drives, and in case of a persistent error
contact </source>
        <translation>&lt;style type=&quot;text/css&quot;&gt;P {font-weight: normal; font-size: 11px;}&lt;/style&gt;&lt;p&gt;Die Ausgabedatei %1 kann nicht angelegt werden.&lt;br&gt;
Ihre Installationsdaten sind möglicherweise beschädigt.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;

&lt;p&gt;&lt;b&gt;Festplatte und USB-Stick:&lt;/b&gt; Beim Zugriff auf das Installationsprogramm
oder beim Schreiben der Daten ist ein Problem aufgetreten. Bitte prüfen Sie
Verbindung und Zustand der Laufwerke und wenden Sie sich bei einem
bleibenden Fehler an </translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Deleting %1...</source>
        <translation>%1 wird gelöscht...</translation>
    </message>
    <message>
        <source>File is invalid or corrupt.</source>
        <translation>Die Datei ist ungültig oder beschädigt.</translation>
    </message>
    <message>
        <source>&lt;style type=&quot;text/css&quot;&gt;P {font-weight: normal; font-size: 11px;}&lt;/style&gt;&lt;p&gt;Cannot read installation package (file is corrupted?)&lt;/p&gt;
&lt;p&gt;&lt;b&gt;HDD and USB Flash-Drive:&lt;/b&gt; There is a problem accessing
the installer or writing the output data. Please check connectivity
and integrity of the drives, and in case of a persistent error
contact </source>
        <translation>&lt;style type=&quot;text/css&quot;&gt;P {font-weight: normal; font-size: 11px;}&lt;/style&gt;&lt;p&gt;Das Installationspaket kann nicht gelesen werden (Datei beschädigt?)&lt;/p&gt;
&lt;p&gt;&lt;b&gt;Festplatte und USB-Stick:&lt;/b&gt; Beim Zugriff auf das Installationsprogramm
oder beim Schreiben der Daten ist ein Problem aufgetreten. Bitte prüfen Sie
Verbindung und Zustand der Laufwerke und wenden Sie sich bei einem
bleibenden Fehler an </translation>
    </message>
    <message>
        <source>.&lt;/p&gt;

&lt;p&gt;&lt;b&gt;DVD Collections:&lt;/b&gt; Your DVD drive might be overheating.
Please take a break between the installation DVD´s or copy the
content of all DVD´s to a temporary folder on your harddrive.
Then point the Stowmaster to the package.info file in
this newly created folder and your installation will start from here.
&lt;/p&gt;

&lt;p&gt;&lt;b&gt;Download Instruments or Orvik RoomPacks:&lt;/b&gt; Please re-download &lt;b&gt;%1&lt;/b&gt; file of
this Instrument or RoomPack from the PXO User Area once again. Make sure to empty the cache
of your browser before.&lt;/p&gt;</source>
        <translation>.&lt;/p&gt;

&lt;p&gt;&lt;b&gt;DVD-Sammlungen:&lt;/b&gt; Ihr DVD-Laufwerk ist möglicherweise überhitzt.
Bitte legen Sie zwischen den Installations-DVDs eine Pause ein oder kopieren Sie
den Inhalt aller DVDs in einen temporären Ordner auf Ihrer Festplatte.
Wählen Sie dann im Stowmaster die package.info-Datei in
diesem neuen Ordner, und die Installation beginnt von dort.
&lt;/p&gt;

&lt;p&gt;&lt;b&gt;Download-Instrumente oder Orvik-RoomPacks:&lt;/b&gt; Bitte laden Sie die Datei &lt;b&gt;%1&lt;/b&gt;
dieses Instruments oder RoomPacks noch einmal aus dem PXO-Benutzerbereich herunter. Leeren Sie
vorher den Zwischenspeicher Ihres Browsers.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Cannot write output data
Disk is full or inaccessible for writing.</source>
        <translation>Die Ausgabedaten können nicht geschrieben werden.
Der Datenträger ist voll oder nicht beschreibbar.</translation>
    </message>
    <message>
        <source>Time elapsed: %1:%2:%3</source>
        <translation>Verstrichene Zeit: %1:%2:%3</translation>
    </message>
    <message>
        <source>ETA:   Total: %1:%2:%3</source>
        <translation>Restzeit:   Gesamt: %1:%2:%3</translation>
    </message>
    <message>
        <source>   This disc: %1:%2:%3</source>
        <translation>   Diese Disc: %1:%2:%3</translation>
    </message>
    <message>
        <source>Scanning directories...</source>
        <translation>Verzeichnisse werden durchsucht...</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>%1/package.info file is incomplete.
If this is a downloaded package, please ensure
that the entire package is downloaded before
starting the stowmaster.</source>
        <translation>Die Datei %1/package.info ist unvollständig.
Wenn es sich um ein heruntergeladenes Paket handelt, stellen Sie bitte sicher,
dass das gesamte Paket heruntergeladen wurde, bevor
Sie den Stowmaster starten.</translation>
    </message>
    <message>
        <source>No installation sources were found.

No installable subfolders were detected.</source>
        <translation>Es wurden keine Installationsquellen gefunden.

Es wurden keine installierbaren Unterordner erkannt.</translation>
    </message>
    <message>
        <source>No packages were selected for installation.

Stowmaster is exiting .</source>
        <translation>Es wurden keine Pakete zur Installation ausgewählt.

Stowmaster wird beendet.</translation>
    </message>
    <message>
        <source>Package %1 was not installed.

Continue with the rest of the packages?</source>
        <translation>Das Paket %1 wurde nicht installiert.

Mit den übrigen Paketen fortfahren?</translation>
    </message>
    <message>
        <source>Installation was aborted.</source>
        <translation>Die Installation wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Packages were installed successfully.</source>
        <translation>Die Pakete wurden erfolgreich installiert.</translation>
    </message>
    <message>
        <source>Installation is finished, however some packages were not installed.</source>
        <translation>Die Installation ist abgeschlossen, einige Pakete wurden jedoch nicht installiert.</translation>
    </message>
    <message>
        <source>(package %1 of %2)</source>
        <translation>(Paket %1 von %2)</translation>
    </message>
    <message>
        <source>Not installed:
%1</source>
        <translation>Nicht installiert:
%1</translation>
    </message>
    <message>
        <source>The package description is inconsistent</source>
        <translation>Die Paketbeschreibung ist widersprüchlich</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The package ends inside the file %1</source>
        <translation>Das Paket endet mitten in der Datei %1</translation>
    </message>
    <message>
        <source>%1 cannot be opened as a package data file</source>
        <translation>%1 kann nicht als Paketdatei geöffnet werden</translation>
    </message>
    <message>
        <source>%1 is invalid or corrupt: %2</source>
        <translation>%1 ist ungültig oder beschädigt: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Restoring the files an interrupted installation replaced...</source>
        <translation>Die von einer abgebrochenen Installation ersetzten Dateien werden wiederhergestellt...</translation>
    </message>
    <message>
        <source>Restoring %1...</source>
        <translation>%1 wird wiederhergestellt...</translation>
    </message>
    <message>
        <source>%1 cannot be moved aside to keep it</source>
        <translation>%1 kann nicht zur Sicherung beiseitegelegt werden</translation>
    </message>
    <message>
        <source>Cannot read installation package (file is corrupted?)</source>
        <translation>Das Installationspaket kann nicht gelesen werden (Datei beschädigt?)</translation>
    </message>
    <message>
        <source>This package cannot be installed.</source>
        <translation>Dieses Paket kann nicht installiert werden.</translation>
    </message>
    <message>
        <source>Package %1 was not installed.</source>
        <translation>Paket %1 wurde nicht installiert.</translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>Welcome to the Sarvok Instruments Library Setup Wizard</source>
        <translation>Willkommen beim Installationsassistenten der Sarvok-Instrumentenbibliothek</translation>
    </message>
    <message>
        <source>Please quit all sequencers, PXO utilities and other audio software before continuing.</source>
        <translation>Bitte beenden Sie alle Sequenzer, PXO-Programme und andere Audiosoftware, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>&lt;b&gt;The following components will be installed:&lt;/b&gt;</source>
        <translation>&lt;b&gt;Die folgenden Komponenten werden installiert:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Press &lt;b&gt;Next&lt;/b&gt; to continue the installation</source>
        <translation>Klicken Sie auf &lt;b&gt;Weiter&lt;/b&gt;, um die Installation fortzusetzen</translation>
    </message>
</context>
<context>
    <name>LicensePage</name>
    <message>
        <source>License Agreement</source>
        <translation>Lizenzvereinbarung</translation>
    </message>
    <message>
        <source>Please read the following important information before continuing.</source>
        <translation>Bitte lesen Sie die folgenden wichtigen Informationen, bevor Sie fortfahren.</translation>
    </message>
    <message>
        <source>Please read the following License Agreement. You must accept the terms of this agreement before continuing with the installation.</source>
        <translation>Bitte lesen Sie die folgende Lizenzvereinbarung. Sie müssen den Bedingungen dieser Vereinbarung zustimmen, bevor Sie mit der Installation fortfahren können.</translation>
    </message>
    <message>
        <source>I accept the agreement</source>
        <translation>Ich akzeptiere die Vereinbarung</translation>
    </message>
    <message>
        <source>I do not accept the agreement</source>
        <translation>Ich akzeptiere die Vereinbarung nicht</translation>
    </message>
</context>
<context>
    <name>ProgressPage</name>
    <message>
        <source>Installation progress</source>
        <translation>Installationsfortschritt</translation>
    </message>
    <message>
        <source>Please wait while files are being installed...</source>
        <translation>Bitte warten Sie, während die Dateien installiert werden...</translation>
    </message>
    <message>
        <source>Preparing installation...</source>
        <translation>Installation wird vorbereitet...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Deleting installed files...</source>
        <translation>Installierte Dateien werden gelöscht...</translation>
    </message>
    <message>
        <source>Deleting %1...</source>
        <translation>%1 wird gelöscht...</translation>
    </message>
    <message>
        <source>Aborted.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>Installation was incomplete</source>
        <translation>Die Installation ist unvollständig</translation>
    </message>
    <message>
        <source>Press Quit button to exit setup.</source>
        <translation>Klicken Sie auf Beenden, um das Setup zu verlassen.</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Complete!</source>
        <translation>Fertig!</translation>
    </message>
    <message>
        <source>Installation completed!</source>
        <translation>Installation abgeschlossen!</translation>
    </message>
    <message>
        <source>Press Finish to exit setup.</source>
        <translation>Klicken Sie auf Abschließen, um das Setup zu verlassen.</translation>
    </message>
    <message>
        <source>Press Quit button to go on with the remaining packages.</source>
        <translation>Klicken Sie auf Beenden, um mit den übrigen Paketen fortzufahren.</translation>
    </message>
    <message>
        <source>Going on with the next package...</source>
        <translation>Weiter mit dem nächsten Paket...</translation>
    </message>
    <message>
        <source>Installed, but not registered</source>
        <translation>Installiert, aber nicht eingetragen</translation>
    </message>
    <message>
        <source>The library is installed, but its folder is not in the content-folder list.</source>
        <translation>Die Bibliothek ist installiert, ihr Ordner fehlt aber in der Liste der Inhaltsordner.</translation>
    </message>
    <message>
        <source>Installed, but not registered.</source>
        <translation>Installiert, aber nicht eingetragen.</translation>
    </message>
    <message>
        <source>Restoring %1...</source>
        <translation>%1 wird wiederhergestellt...</translation>
    </message>
</context>
<context>
    <name>ReadyPage</name>
    <message>
        <source>Ready to Install</source>
        <translation>Bereit zur Installation</translation>
    </message>
    <message>
        <source>Setup is now ready to begin installing library content on your computer.</source>
        <translation>Das Setup kann jetzt mit der Installation der Bibliotheksinhalte auf Ihrem Computer beginnen.</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Click install to continue with the installation, or click Back if you want to review or change any settings.</source>
        <translation>Klicken Sie auf Installieren, um mit der Installation fortzufahren, oder auf Zurück, um Einstellungen zu überprüfen oder zu ändern.</translation>
    </message>
</context>

<!-- Content-folder manager contexts (WScanTool) start below. -->
<context>
    <name>WScanTool</name>
    <message>
        <source>Sarvok Instruments Shelfwarden</source>
        <translation>Sarvok Instruments Shelfwarden</translation>
    </message>
    <message>
        <source>The following directories will be scanned for sound content for using inside virtual instruments. You may move the volume files across the drives, but every time you do so, you will need to run this utility again and correct the paths.</source>
        <translation>Die folgenden Ordner werden nach Klanginhalten für virtuelle Instrumente durchsucht. Sie können die Volume-Dateien auf andere Laufwerke verschieben, müssen danach aber jedes Mal dieses Programm erneut ausführen und die Pfade korrigieren.</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Preload Size</source>
        <translation>Vorladegröße</translation>
    </message>
    <message>
        <source>Add folder...</source>
        <translation>Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Ins</source>
        <translation>Ins</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Rescan existing</source>
        <translation>Neu durchsuchen</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>scantoolPresets</source>
        <translation>scantoolPresets</translation>
    </message>
    <message>
        <source>Time Stretch
Cache folder</source>
        <translation>Time-Stretch-
Cache-Ordner</translation>
    </message>
    <message>
        <source>Custom folder</source>
        <translation>Eigener Ordner</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(Standard)</translation>
    </message>
    <message>
        <source>(samples)</source>
        <translation>(Samples)</translation>
    </message>
    <message>
        <source>Custom Data folder:</source>
        <translation>Ordner für eigene Daten:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Time stretch cache folder:</source>
        <translation>Time-Stretch-Cache-Ordner:</translation>
    </message>
    <message>
        <source>Size Limit:</source>
        <translation>Größenbegrenzung:</translation>
    </message>
    <message>
        <source>(GB)</source>
        <translation>(GB)</translation>
    </message>
    <message>
        <source>Custom Data directory doesn't exist
and therefore it will not be updated.</source>
        <translation>Der Ordner für eigene Daten existiert nicht
und wird deshalb nicht übernommen.</translation>
    </message>
    <message>
        <source>Time Stretch cache folder doesn't exist
and therefore it will not be updated.</source>
        <translation>Der Time-Stretch-Cache-Ordner existiert nicht
und wird deshalb nicht übernommen.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Scanning completed successfully.

Shelfwarden found some volumes were removed.</source>
        <translation>Die Suche wurde erfolgreich abgeschlossen.

Shelfwarden hat festgestellt, dass Volumes entfernt wurden.</translation>
    </message>
    <message>
        <source>Scanning completed successfully.

Shelfwarden found new volumes.</source>
        <translation>Die Suche wurde erfolgreich abgeschlossen.

Shelfwarden hat neue Volumes gefunden.</translation>
    </message>
    <message>
        <source>Scanning completed successfully.

Shelfwarden found changes in volume locations.</source>
        <translation>Die Suche wurde erfolgreich abgeschlossen.

Shelfwarden hat geänderte Speicherorte von Volumes gefunden.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Select folder to add...</source>
        <translation>Hinzuzufügenden Ordner auswählen...</translation>
    </message>
    <message>
        <source>No folder was selected.</source>
        <translation>Es wurde kein Ordner ausgewählt.</translation>
    </message>
    <message>
        <source>Select custom matrix folder...</source>
        <translation>Ordner für eigene Daten auswählen...</translation>
    </message>
    <message>
        <source>Select time stretch cache data folder...</source>
        <translation>Ordner für den Time-Stretch-Cache auswählen...</translation>
    </message>
    <message>
        <source>Adding directories...</source>
        <translation>Ordner werden hinzugefügt...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Administrator account is required to run Shelfwarden.</source>
        <translation>Shelfwarden kann nur mit einem Administratorkonto ausgeführt werden.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Cannot change Custom Data Folder to %1.</source>
        <translation>Der Ordner für eigene Daten kann nicht auf %1 geändert werden.</translation>
    </message>
    <message>
        <source>Rescanning directories...</source>
        <translation>Ordner werden neu eingelesen...</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Cannot add %1: give the folder with its full path.</source>
        <translation>%1 kann nicht hinzugefügt werden: Bitte den Ordner mit vollständigem Pfad angeben.</translation>
    </message>
    <message>
        <source>Cannot add %1: there is no such folder.</source>
        <translation>%1 kann nicht hinzugefügt werden: Diesen Ordner gibt es nicht.</translation>
    </message>
</context>
<context>
    <name>PresetWidget</name>
    <message>
        <source>Presets</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>Load Preset</source>
        <translation>Voreinstellung laden</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Delete Preset</source>
        <translation>Voreinstellung löschen</translation>
    </message>
    <message>
        <source>Preset name:</source>
        <translation>Name der Voreinstellung:</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Are you sure to delete preset %1 ?</source>
        <translation>Soll die Voreinstellung %1 wirklich gelöscht werden?</translation>
    </message>
</context>
<context>
    <name>ContainerWalker</name>
    <message>
        <source>The container cannot be read</source>
        <translation>Der Container kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The container ends before the data the package description counts for it</source>
        <translation>Der Container endet vor den Daten, die die Paketbeschreibung für ihn zählt</translation>
    </message>
    <message>
        <source>The container ends inside an entry header</source>
        <translation>Der Container endet mitten in einem Eintragskopf</translation>
    </message>
    <message>
        <source>An entry header is invalid</source>
        <translation>Ein Eintragskopf ist ungültig</translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; has the negative size %2</source>
        <translation>Der Eintrag „%1“ hat die negative Größe %2</translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; cannot be installed: %2</source>
        <translation>Der Eintrag „%1“ kann nicht installiert werden: %2</translation>
    </message>
    <message>
        <source>No container is open</source>
        <translation>Kein Container ist geöffnet</translation>
    </message>
    <message>
        <source>The container holds %1 bytes more than the package description counts for it</source>
        <translation>Der Container enthält %1 Bytes mehr, als die Paketbeschreibung für ihn zählt</translation>
    </message>
    <message>
        <source>empty path</source>
        <translation>leerer Pfad</translation>
    </message>
    <message>
        <source>absolute path</source>
        <translation>absoluter Pfad</translation>
    </message>
    <message>
        <source>reserved folder name</source>
        <translation>reservierter Ordnername</translation>
    </message>
    <message>
        <source>path leaves the destination folder</source>
        <translation>Pfad verlässt den Zielordner</translation>
    </message>
    <message>
        <source>empty path component</source>
        <translation>leerer Pfadbestandteil</translation>
    </message>
    <message>
        <source>character not allowed in a file name</source>
        <translation>in Dateinamen nicht erlaubtes Zeichen</translation>
    </message>
    <message>
        <source>name ending in a dot or a blank</source>
        <translation>Name endet mit einem Punkt oder Leerzeichen</translation>
    </message>
    <message>
        <source>reserved device name</source>
        <translation>reservierter Gerätename</translation>
    </message>
</context>



<context>
    <name>QFlakedFile</name>
    <message>
        <source>Cannot write the compressed stream</source>
        <translation>Der komprimierte Datenstrom kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot read the compressed stream</source>
        <translation>Der komprimierte Datenstrom kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The compressed stream is damaged</source>
        <translation>Der komprimierte Datenstrom ist beschädigt</translation>
    </message>
</context>
<context>
    <name>QPackedFile</name>
    <message>
        <source>Cannot start the packed stream</source>
        <translation>Der gepackte Datenstrom kann nicht begonnen werden</translation>
    </message>
    <message>
        <source>Cannot finish the packed stream</source>
        <translation>Der gepackte Datenstrom kann nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>The packed data is damaged</source>
        <translation>Die gepackten Daten sind beschädigt</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
</context>
<context>
    <name>InstallLog</name>
    <message>
        <source>Cannot write the log %1: %2</source>
        <translation>Das Protokoll %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Critical message</source>
        <translation>Fehlermeldung</translation>
    </message>
    <message>
        <source>Destination: %1</source>
        <translation>Ziel: %1</translation>
    </message>
    <message>
        <source>Elapsed time: %1:%2:%3</source>
        <translation>Benötigte Zeit: %1:%2:%3</translation>
    </message>
    <message>
        <source>Input requested</source>
        <translation>Eingabe verlangt</translation>
    </message>
    <message>
        <source>Installing: %1</source>
        <translation>Installation von: %1</translation>
    </message>
    <message>
        <source>Media: %1</source>
        <translation>Medium: %1</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Result: installation cancelled; the files written are deleted</source>
        <translation>Ergebnis: Installation abgebrochen; die geschriebenen Dateien werden gelöscht</translation>
    </message>
    <message>
        <source>Result: installation completed</source>
        <translation>Ergebnis: Installation abgeschlossen</translation>
    </message>
    <message>
        <source>Result: installation failed; the files written are deleted</source>
        <translation>Ergebnis: Installation fehlgeschlagen; die geschriebenen Dateien werden gelöscht</translation>
    </message>
    <message>
        <source>Stowmaster started: %1</source>
        <translation>Stowmaster gestartet: %1</translation>
    </message>
    <message>
        <source>Warning message</source>
        <translation>Warnmeldung</translation>
    </message>
</context>
<context>
    <name>LibraryVerifier</name>
    <message>
        <source>%1 files checked: %2 missing, %3 damaged, %4 extra.</source>
        <translation>%1 Dateien geprüft: %2 fehlen, %3 beschädigt, %4 zusätzlich.</translation>
    </message>
    <message>
        <source>Cannot replace %1.</source>
        <translation>%1 kann nicht ersetzt werden.</translation>
    </message>
    <message>
        <source>Damaged: %1 (first difference at byte %2)</source>
        <translation>Beschädigt: %1 (erster Unterschied bei Byte %2)</translation>
    </message>
    <message>
        <source>Extra: %1</source>
        <translation>Zusätzlich: %1</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message>
        <source>Media: %1</source>
        <translation>Medium: %1</translation>
    </message>
    <message>
        <source>Missing: %1</source>
        <translation>Fehlt: %1</translation>
    </message>
    <message>
        <source>Nothing to repair.</source>
        <translation>Nichts zu reparieren.</translation>
    </message>
    <message>
        <source>Repair cancelled; nothing was changed.</source>
        <translation>Reparatur abgebrochen; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Repair failed.</source>
        <translation>Reparatur fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Repaired %1 files.</source>
        <translation>%1 Dateien repariert.</translation>
    </message>
    <message>
        <source>Repaired: %1</source>
        <translation>Repariert: %1</translation>
    </message>
    <message>
        <source>Repairing %1 files...</source>
        <translation>%1 Dateien werden repariert...</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The package could not be read to its end; the files after this point were not checked.</source>
        <translation>Das Paket konnte nicht bis zum Ende gelesen werden; die Dateien danach wurden nicht geprüft.</translation>
    </message>
    <message>
        <source>Verification cancelled.</source>
        <translation>Prüfung abgebrochen.</translation>
    </message>
    <message>
        <source>Verifying: %1</source>
        <translation>Prüfung von: %1</translation>
    </message>
</context>
<context>
    <name>SilentInstaller</name>
    <message>
        <source>%1 has an agreement text; read it in the wizard and accept it with --accept-agreement.</source>
        <translation>%1 hat einen Lizenzvertrag; lesen Sie ihn im Assistenten und nehmen Sie ihn mit --accept-agreement an.</translation>
    </message>
    <message>
        <source>%1 is not a sub-folder of this multi-folder package.</source>
        <translation>%1 ist kein Unterordner dieses Pakets aus mehreren Ordnern.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Not enough free space; going on as --ignore-space asks.</source>
        <translation>Nicht genug freier Speicherplatz; die Installation läuft wegen --ignore-space weiter.</translation>
    </message>
    <message>
        <source>Package %1 (%2 of %3)</source>
        <translation>Paket %1 (%2 von %3)</translation>
    </message>
    <message>
        <source>Skipped %1: %2</source>
        <translation>%1 übersprungen: %2</translation>
    </message>
    <message>
        <source>Stop requested: the installation is rolled back.</source>
        <translation>Abbruch verlangt: die Installation wird rückgängig gemacht.</translation>
    </message>
    <message>
        <source>Use --ignore-space to install nevertheless.</source>
        <translation>Mit --ignore-space wird trotzdem installiert.</translation>
    </message>
</context>
<context>
    <name>StowmasterCommandLine</name>
    <message>
        <source>--%1 can only be used with --silent.</source>
        <translation>--%1 ist nur zusammen mit --silent möglich.</translation>
    </message>
    <message>
        <source>--%1 may be given only once.</source>
        <translation>--%1 darf nur einmal angegeben werden.</translation>
    </message>
    <message>
        <source>--%1 needs --silent, --verify or --repair.</source>
        <translation>--%1 braucht --silent, --verify oder --repair.</translation>
    </message>
    <message>
        <source>--%1 needs a value.</source>
        <translation>--%1 braucht einen Wert.</translation>
    </message>
    <message>
        <source>--dir is required with --silent, --verify and --repair.</source>
        <translation>--silent, --verify und --repair brauchen --dir.</translation>
    </message>
    <message>
        <source>Exit codes: 0 success; 1 failed (rolled back) or, for --verify, differences found; 2 bad arguments or package; 3 cancelled (rolled back).</source>
        <translation>Rückgabewerte: 0 Erfolg; 1 fehlgeschlagen (rückgängig gemacht) oder, bei --verify, Unterschiede gefunden; 2 ungültige Argumente oder ungültiges Paket; 3 abgebrochen (rückgängig gemacht).</translation>
    </message>
    <message>
        <source>No package.info found at %1.</source>
        <translation>Keine package.info unter %1 gefunden.</translation>
    </message>
    <message>
        <source>Run stowmaster --help for the options.</source>
        <translation>stowmaster --help zeigt die Optionen.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Usage: stowmaster [options]</source>
        <translation>Aufruf: stowmaster [Optionen]</translation>
    </message>
    <message>
        <source>Use only one of --silent, --verify and --repair.</source>
        <translation>Nur eine der Optionen --silent, --verify und --repair ist möglich.</translation>
    </message>
    <message>
        <source>Windows spellings: /SILENT, /DIR=PATH, /LOG=FILE, /?</source>
        <translation>Windows-Schreibweisen: /SILENT, /DIR=PFAD, /LOG=DATEI, /?</translation>
    </message>
    <message>
        <source>Without options the installation wizard starts.</source>
        <translation>Ohne Optionen startet der Installationsassistent.</translation>
    </message>
    <message>
        <source>accept the package&apos;s agreement text</source>
        <translation>den Lizenzvertrag des Pakets annehmen</translation>
    </message>
    <message>
        <source>append the install log to FILE instead of the default log</source>
        <translation>das Installationsprotokoll an DATEI anhängen statt an das übliche Protokoll</translation>
    </message>
    <message>
        <source>compare the library installed in --dir with the package; writes nothing</source>
        <translation>die in --dir installierte Bibliothek mit dem Paket vergleichen; schreibt nichts</translation>
    </message>
    <message>
        <source>destination folder; a new folder is created inside an existing one</source>
        <translation>Zielordner; ein neuer Ordner wird in einem vorhandenen angelegt</translation>
    </message>
    <message>
        <source>folder (or package.info) of the package; default: beside the program</source>
        <translation>Ordner (oder package.info) des Pakets; sonst neben dem Programm</translation>
    </message>
    <message>
        <source>install even when the destination has too little free space</source>
        <translation>auch installieren, wenn das Ziel zu wenig freien Speicherplatz hat</translation>
    </message>
    <message>
        <source>install without the wizard (needs --dir and, for a package with an agreement, --accept-agreement)</source>
        <translation>ohne Assistenten installieren (braucht --dir und, bei einem Paket mit Lizenzvertrag, --accept-agreement)</translation>
    </message>
    <message>
        <source>multi-folder package: install, verify or repair only this sub-folder (repeat, or separate names by commas)</source>
        <translation>Paket aus mehreren Ordnern: nur diesen Unterordner installieren, prüfen oder reparieren (wiederholbar, oder Namen durch Kommas trennen)</translation>
    </message>
    <message>
        <source>rewrite the missing and damaged files of the library in --dir</source>
        <translation>die fehlenden und beschädigten Dateien der Bibliothek in --dir neu schreiben</translation>
    </message>
    <message>
        <source>show these options and exit</source>
        <translation>diese Optionen zeigen und beenden</translation>
    </message>
</context>
<context>
    <name>Shelfwarden</name>
    <message>
        <source>Usage: shelfwarden [ACTION [FOLDER...]]
Without an action the manager window opens. An action changes the content-folder
settings without it and rescans the listed folders at its end. Actions may be
written with "-" or "/", in upper or lower case:
  -add FOLDER...        add existing folders, each given with its full path
  -remove FOLDER...     remove listed folders (also -del)
  -reset [FOLDER...]    empty the list, then add the folders given
  -rescan               rescan the listed folders
  -init                 only rescan (also -exit)
  -migrate              copy the settings of earlier versions, then rescan
  -setfolder FOLDER     set the custom data folder, creating it if needed (also -setdir)
  -setfoldersys FOLDER  set the custom data folder if none is set, and copy it to the
                        settings of all users (also -setdirsys)
  -h, --help, /?        print this help
Exit codes: 0 done, 1 failed (the reason goes to standard error),
2 a folder was refused.
</source>
        <translation>Aufruf: shelfwarden [AKTION [ORDNER...]]
Ohne Aktion öffnet sich das Verwaltungsfenster. Eine Aktion ändert die Einstellungen
der Inhaltsordner ohne Fenster und liest am Ende die aufgeführten Ordner neu ein.
Aktionen beginnen mit "-" oder "/", in Groß- oder Kleinschreibung:
  -add ORDNER...        vorhandene Ordner hinzufügen, jeweils mit vollständigem Pfad
  -remove ORDNER...     aufgeführte Ordner entfernen (auch -del)
  -reset [ORDNER...]    die Liste leeren, dann die angegebenen Ordner hinzufügen
  -rescan               die aufgeführten Ordner neu einlesen
  -init                 nur neu einlesen (auch -exit)
  -migrate              Einstellungen früherer Versionen übernehmen, dann neu einlesen
  -setfolder ORDNER     den Custom-Data-Ordner festlegen, bei Bedarf anlegen (auch -setdir)
  -setfoldersys ORDNER  den Custom-Data-Ordner festlegen, falls keiner gesetzt ist, und in
                        die Einstellungen aller Benutzer übernehmen (auch -setdirsys)
  -h, --help, /?        diese Hilfe ausgeben
Rückgabewerte: 0 erledigt, 1 fehlgeschlagen (der Grund steht in der Standardfehlerausgabe),
2 ein Ordner wurde abgelehnt.
</translation>
    </message>
</context>
</TS>

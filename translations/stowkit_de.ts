<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<!-- Installer contexts (InstallerWizard, the page classes, DirSelectDialog) start below. -->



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
        <source>Custom Data directory doesn&apos;t exist
and therefore it will not be updated.</source>
        <translation>Der Ordner für eigene Daten existiert nicht
und wird deshalb nicht übernommen.</translation>
    </message>
    <message>
        <source>Time Stretch cache folder doesn&apos;t exist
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
</context>



<!-- Preset button (PresetWidget) starts below. -->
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

</TS>

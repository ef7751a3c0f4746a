<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<!-- Installer contexts (InstallerWizard, the page classes, DirSelectDialog) start below. -->



<!-- Content-folder manager contexts (WScanTool) start below. -->



<!-- Presets (PresetWidget) and Shelfwarden's start-up (WScanTool) start below. -->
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
    <name>WScanTool</name>
    <message>
        <source>Administrator account is required to run Shelfwarden.</source>
        <translation>Zum Ausführen von Shelfwarden ist ein Administratorkonto erforderlich.</translation>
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

</TS>

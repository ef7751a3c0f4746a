<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<!-- Installer contexts (InstallerWizard, the page classes, DirSelectDialog) start below. -->



<!-- Content-folder manager contexts (WScanTool) start below. -->



</TS>

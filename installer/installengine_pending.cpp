/*
 * Keeps references to the job, record and host; run logs one translated error line and reports
 * failure.
 */
#include "installengine.h"

#include <QCoreApplication>

InstallEngine::InstallEngine(const InstallJob &job, InstallRecord &record, InstallHost &host)
    : m_job(job), m_record(record), m_host(host)
{
}

bool InstallEngine::run()
{
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Fatal error"));
    return false;
}

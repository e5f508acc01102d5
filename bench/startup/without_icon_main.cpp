// SPDX-License-Identifier: MIT
// The configurator as it starts, but with its icon resource taken out, so
// the window gets no icon. Beside the real one it tells what the icon costs
// at start-up.
#include <QFile>
#include <QtGlobal>

#include "app/orvel_config_app.h"
#include "platform/sys/standard_streams.h"

int main(int argc, char* argv[])
{
    orvel::sys::GuardStandardStreams();
    Q_CLEANUP_RESOURCE(icon128);
    if (QFile::exists(QStringLiteral(":/orvel/icon128")))
        return 3;  // still there: this figure would measure nothing
    return theApp.Run(argc, argv);
}

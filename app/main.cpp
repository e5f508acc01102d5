// SPDX-License-Identifier: MIT
#include "app/orvel_config_app.h"

int main(int argc, char* argv[])
{
    return theApp.Run(argc, argv);
}

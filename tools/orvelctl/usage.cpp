// SPDX-License-Identifier: MIT
#include "usage.h"

#include "host_terms.h"
#include "invocation.h"

namespace orvel::ctl {

std::string UsageText()
{
    return R"(Usage: orvelctl [OPTIONS] COMMAND [OPERANDS]

Finds Orvel devices on every local IPv4 network, reads and changes their
settings and switches their mode. Every change is checked: the device is asked
again, and orvelctl says whether it answered with the new value.

Commands:
  discover                     list every device that answers, in both modes;
                               '*' marks an address more than one device
                               answers from; asks again (up to 4 rounds)
                               while the system drops answers for a full
                               receive buffer, and says so; with --network
                               and --broadcast-to also behind a router
  show ADDR                    the settings of the device at ADDR
  set-net ADDR IP MASK GW      give the device a new IP address, mask, gateway
                               (GW 0.0.0.0 for none)
  set-mac ADDR MAC             give the device a new MAC address (aa:bb:cc:dd:ee:ff)
  set-can ADDR SPEED           set the CAN bus speed: 1000, 800, 500, 250 or 100
  to-app ADDR                  switch the device to application mode
  to-settings ADDR             switch the device to settings mode
  batch FILE.csv|-             run one command a line, fields separated by ','
                               (e.g. set-can,10.10.1.20,250), from the file or
                               ('-') from standard input; every line is
                               checked before the first one runs

Options:
  --timeout MS   how long to wait for answers (default 2000 ms for a question,
                 8000 ms for a change to show)
  --json         discover and show print JSON: "can_speed" in kbit/s as a
                 number (null for an unknown code), "can_speed_code" the
                 device's code, "shared_address" true or false
  --csv          discover and show print CSV with the same fields; discover's
                 "found_via" tells the network, range or broadcast address
                 each device was found through
  --network A.B.C.D/LEN
                 discover also asks every address of this network behind a
                 router, one by one (repeatable; at most a /16, not one of the
                 workstation's own networks)
  --broadcast-to A.B.C.D
                 discover also sends its requests to this directed-broadcast
                 address (repeatable); most routers do not forward them
  --only         discover searches only the --network and --broadcast-to
                 networks, not the workstation's own
  --rate N       datagrams a second of a --network search (default )" +
           std::to_string(SWEEP_RATE_DEFAULT) + R"(: a /24
                 in about 2.5 s, a /16 in about 11 minutes)
  --verbose      also the transport's own log lines (e.g. "Can't send message
                 in func UDPs::SendRequest. ErrNo=..."), on standard error
  --help         this text
  --version      the version
  --             the end of the options: what follows is the command and
                 its operands, also when it starts with '-'

Settings can be changed only while a device is in settings mode. A change is
sent, committed twice at 1 s intervals, and then confirmed by asking again.

orvelctl receives on UDP ports 50025 and 50027, like the configurator window:
only one of the two can run at a time on )" +
           std::string(OneReceiverScope()) + R"(.

A request the system refuses to send is told at once, with the address and
the system's own reason ("cannot send to 10.10.9.9: ..."); no answer is
waited for when the request to the device itself could not go out.

Exit status: 0 done and confirmed; 1 no answer, the device did not take the
change, or discover's list may lack devices; 2 wrong arguments or batch file, nothing sent; 3 the ports could not be
bound or a request could not be sent; 4 more than one device answers from the
address, nothing sent (change one device at a time).
)";
}

}  // namespace orvel::ctl

// The main unit's link: the link settings kept under the settings key's "Connection\" sub-key, the
// opening and closing of the serial port or the TCP gateway with its one-line handshake, and the
// hand-over of a changed link to the bus worker.
#pragma once

#include "framework/core/Types.h"

#include <functional>

class TStrings;

// Reads "ConnectionType", "CommPort", "TcpIpAddress", "TcpPort", "BaudRate", "TimeOutCom" and
// "TimeOutTCP" from registryKey + "Connection\" under HKEY_CURRENT_USER into the link globals, each
// read-or-create (a missing value is first written with its default). Hand-edited values the link
// cannot run with are taken leniently and left in the store as they are: a connection type other
// than 0 means the gateway, a baud-rate index outside the table means 9600.
void ReadLinkSettings(const AnsiString& registryKey);
// Writes the seven values from the globals, in the order above.
void WriteLinkSettings(const AnsiString& registryKey);

// The line speed of the current BaudRate index (9600 for an index outside the table).
int LinkBaudRate();
// "USER=Vapordeck BAUD=<speed> PARITY=EVEN DATAB=7 STOPB=1 TOUT=<TimeOutCom> RET=1 " (with the blank
// at the end); the gateway echoes it when it accepts the line settings.
AnsiString GatewayHandshakeLine();

// Opens the link of the connection type (0 serial port CommPort, otherwise the gateway at
// TcpIpAddress:TcpPort through TcpClient) and returns whether it is usable; a failure is shown to the
// user (StrNeisprCom, StrNoPristupCom, StrNoPristupServ or StrNeisprServ). The caller sets LinkReady.
// The gateway's echo is awaited TimeOutTCP milliseconds at most (5000 when that is not positive): a
// silent gateway must not freeze every window. Given failure, the message is put there instead, for
// the caller to show when it suits it.
bool OpenLink(int connectionType, WideString* failure = nullptr);
// The link of ConnectionType could not be opened: the gateway is left to the bus worker, which
// reaches it by itself as after a loss (LinkReady is set for it); the serial port is opened again by
// RetrySerialLink. Nothing is shown; the failure was told when the open failed. A link the
// Communication command replaces is no longer retried.
void KeepReachingLink();
// Tries once, without a word, to open the serial port KeepReachingLink left to it; true when the link
// is ready now. The main window calls it from a timer.
bool RetrySerialLink();
// Whether the link of ConnectionType is up now: the serial port open (also by RetrySerialLink), or the
// gateway connected and no longer left to the worker to reach. A link that failed at the start may
// come up by itself while its failure is shown.
bool LinkIsUp();

// Closes the gateway connection (type 1) or the serial port (any other type). Closing a link that is
// closed already does nothing; the serial handle is forgotten once closed. Returns true.
bool CloseLink(int connectionType);

// What the Communication command does once its dialog returned OK: stops the worker's use of the old
// link, closes it (oldConnectionType), writes the settings, opens the new link and hands it to the
// worker. Returns LinkReady.
bool ReplaceLink(const AnsiString& registryKey, int oldConnectionType);

// The Communication command around its dialog: showDialog shows the dialog modally, whose OK has
// already put its values into the link globals. OK replaces the link (ReplaceLink) and the dialog
// comes back until the link is ready; Cancel puts back the connection type, port, baud rate, host and
// TCP port the command began with and ends it (the store keeps what an earlier OK wrote).
void RunCommunicationCommand(const AnsiString& registryKey, const std::function<int()>& showDialog);

// Replaces the list with the machine's serial port names, sorted without regard to case (COM10
// before COM2); the list stays as it was when the port list cannot be read.
void EnumComPorts(TStrings* list);

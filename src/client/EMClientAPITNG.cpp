/*
 * Sends one client request to the management server's bridge over a pooled, kept-alive connection
 * and hands back the unwrapped reply, or passes the request to the legacy path through a callback.
 * EMClientAPITNGRunSequence chooses the path and takes a locked socket from the pool. Transfers
 * runs one exchange plus retries for server conditions. PerformRequest builds the SOAP request,
 * sends it, reads an HTTP answer of announced length and unwraps its payload in place. The public
 * command functions deliver the reply either as the reply's own buffer or as a copy into the
 * caller's array; the settings globals are shared with the legacy side through their setters.
 */
#include "EMClientAPITNG.h"
#include "EMClientAPITNGSteps.h"

#include <cstring>
#include <new>

#include "EMClientAPI.h"
#include "EMClientAPIAuth.h"
#include "EMClientAPIReadOnly.h"
#include "EMClientAPISeams.h"
#include "EMClientAPISocketPool.h"

int gnTNGBlockMode = 0;
int gnTNGTimeout = 60;
// When non-zero, every command whose sequence succeeded ends with EMClientAPITNGCleanup, so no
// connection outlives the call.
int gnSockDestroy = 0;

namespace {

// Passes the code to EMClientAPITNGGetErrorDescription with no buffer and returns it unchanged, so
// failures can be written as return report(code).
int report(int code) {
    EMClientAPITNGGetErrorDescription(code, nullptr, 0);
    return code;
}

// Where the header block of an HTTP answer ends (-1: not yet).
int header_end(const SString& text) {
    int crlf = text.Find("\r\n\r\n");
    int lf = text.Find("\n\n");
    // A CRLF blank line wins unless a bare LF blank line starts before it. Example: "\r\n\r\n" at
    // 10 and "\n\n" at 30 gives 14; with "\n\n" at 5 instead, the result is 7.
    if (crlf >= 0 && (lf < 0 || crlf + 2 < lf)) return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

// A server may send its headers and its body in separate writes: read on
// until the XML declaration arrives, or until a non-XML answer is complete
// (its announced body, or the end of the connection).
int read_to_declaration(EMClientAPISocket* connection, SString& text, int& count) {
    for (;;) {
        // Once the declaration is in, PerformRequest reads the rest by its Content-Length.
        if (text.Find("<?xml version") >= 0) return 0;
        int head = header_end(text);
        if (head >= 0) {
            int expected = EMClientAPIAnnouncedLength(text, head);
            // A negative announced length ends the wait at the header block. Otherwise the wait
            // ends once the body is whole, e.g. head 120 and length 40 are done at 160 bytes.
            if (expected < 0 || SizeOf(text) - head >= expected) return 0;
        }
        SString chunk;
        int n = 0;
        int rc = connection->ReceiveSoapResponse(chunk, n);
        // A close after a complete header block, with text already held, ends the wait without
        // error, so the answer is judged on what came.
        if (rc == EMCLIENTAPISOCKET_RECEIVE_ERROR && !text.IsEmpty() && head >= 0) return 0;
        if (rc != 0) return rc;
        // count carries the first read made by PerformRequest, so the limit bounds the whole
        // answer and not this loop alone.
        count += n;
        if ((text += chunk) != 0) return EMCLIENTAPI_ALLOCATION_ERROR;
        if (count > EMClientAPITNGMaxReplyBytes) return report(EMCLIENTAPITNG_REPLYTOOLARGE_ERROR);
    }
}

// kBodyStart and kBodyEnd are the SOAP envelope around the payload; Content-Length is taken over
// the payload with both parts.
constexpr const char* kBodyStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<soap:Body>\n"
    "<m:executeTextTransport xmlns:m=\"urn:VELTRA-Kestrel:BridgeXMLInterface.v3\">\n"
    "<xmlPayload>";
constexpr const char* kBodyEnd = "</xmlPayload>\n</m:executeTextTransport>\n</soap:Body>\n</soap:Envelope>";

}  // namespace

int EMClientAPITNGRunSequence(const char* request, int retries, EMClientAPIXMLBuffer& reply,
                              const std::function<int(const char*)>& legacy, bool& handedOver) {
    // handedOver tells the caller that the legacy callback produced rc and filled its output, so
    // the reply must not be used.
    handedOver = false;
    if (int rc = EMClientAPICheckReadOnly(request)) return rc;
    EMClientAPIXMLBuffer buffer(request);
    bool legacyTried = false;
    // Port 2301 tries the legacy path first. Only a missing session key falls through, to 12301;
    // any other result is final.
    if (buffer.GetServerPort() == "2301") {
        int rc = legacy(request);
        if (rc != EMCLIENTAPI_SESSIONKEYNOTFOUND_ERROR) {
            handedOver = true;
            return rc;
        }
        EMClientAPITNGLogAt(2, " ** Re-directing to 12301 (session key wasn't found on 2301)");
        buffer.SetServerPort("12301");
        legacyTried = true;
    }
    SString server = buffer.GetServerName();
    SString port = buffer.GetServerPort();
    // Any port but 12301 first empties the whole pool.
    if (port != "12301") EMClientAPIEmptyPool();

    // Both 0 and 1 from Initialize count as ready; a connect failure leads either to the legacy
    // path or, after both ports failed, to the error.
    int rc = Initialize(server, port);
    if (rc == EMCLIENTAPISOCKET_CONNECT_ERROR) {
        if (legacyTried) {
            EMClientAPITNGLogAt(2, " ** 2301 and 12301 failed.");
            return rc;
        }
        EMClientAPITNGLogAt(2, " ** Re-directing to the ELM path");
        handedOver = true;
        return legacy(request);
    }
    if (rc != 0 && rc != 1) return rc;

    EMClientAPISocket* connection = nullptr;
    if ((rc = GetFreeSocket(server, port, connection)) != 0) {
        // GetFreeSocket may hand back a locked connection even when it fails, so it is unlocked
        // here.
        if (connection != nullptr) connection->UnLockSocket();
        return rc;
    }
    if ((rc = Transfers(connection, buffer, reply, retries)) != 0) {
        // A failed transfer marks the connection, so its next PerformRequest reopens it before
        // sending; every exit unlocks it.
        connection->MarkForDelete();
        connection->UnLockSocket();
        return rc;
    }
    connection->UnLockSocket();
    return 0;
}

void EMClientAPITNGSetBlockMode(int mode) {
    gnTNGBlockMode = mode;
    EMClientAPISetBlockMode(mode);
}

void EMClientAPITNGSetTimeout(int seconds) {
    // Zero or negative becomes 60 here, while the legacy setter receives the value as given.
    gnTNGTimeout = seconds > 0 ? seconds : 60;
    EMClientAPISetTimeout(seconds);
}

void EMClientAPITNGSetSocketDestroy(int flag) { gnSockDestroy = flag; }

int EMClientAPITNGGetVersionInformation(EMClientAPITNGVersionInformation* info) {
    if (info == nullptr) return report(EMCLIENTAPI_INVALIDPARAMETER_ERROR);
    // The structure is zeroed first, so every field not copied ends in NULs.
    std::memset(info, 0, sizeof *info);
    std::strcpy(info->version, "EMClientAPITNG Version 3.2.104");
    std::strcpy(info->buildDate, "Jul 14 2004");
    return 0;
}

int EMClientAPITNGRetriesRequired(const char* response) {
    EMClientAPIXMLBuffer r(response);
    // Analyzes the response with 1 as the retry count; a non-zero result is a server condition, as
    // Transfers uses it.
    return EMClientAPIAnalyzeResponse(r, 1);
}

int EMClientAPITNGRetriesRequiredEx(const char* response) {
    EMClientAPIXMLBuffer r(response);
    return EMClientAPIAnalyzeResponseEx(r, 1);
}

// Rewrites the port on the Host line to 2301 and leaves the other lines as they are. Example:
// "Host:srv:12301\nX" becomes "Host:srv:2301\nX", and "Host:srv\nX" becomes "Host:srv:2301\nX".
// Without a Host line or a newline after it, the text comes back unchanged.
SString EMClientAPITNGLegacyRequest(const char* request) {
    SString text(request);
    int host = text.Find("Host:");
    if (host < 0) return text;
    // The search starts past "Host:" so that the colon of the header name is not taken as the
    // port's.
    int colon = text.Find(':', host + 5);
    int eol = text.Find('\n', host);
    if (eol < 0) return text;
    SString out;
    if (colon < 0 || colon > eol) {
        // A Host line without a port: the port is added, never written over
        // the next header's name.
        out.AssignRange(TextOf(text), static_cast<size_t>(eol));
        out += ":";
    } else {
        out.AssignRange(TextOf(text), static_cast<size_t>(colon) + 1);
    }
    out += "2301\n";
    // Whatever lay between the colon and the newline, a "\r" included, is dropped.
    out += TextOf(text) + eol + 1;
    return out;
}

int ExecuteELMCommand(const char* request, char* response, int responseSize, int retries) {
    SString legacy = EMClientAPITNGLegacyRequest(request);
    return EMClientAPICommand(TextOf(legacy), response, responseSize, retries);
}

int ExecuteELMCommandEx(const char* request, char** response, int* responseLength, int retries) {
    SString legacy = EMClientAPITNGLegacyRequest(request);
    return EMClientAPICommandEx(TextOf(legacy), response, responseLength, retries);
}

// Builds the whole HTTP request in bridgeRequest. Given credentials are hashed; for the local
// system the stored ones are added and sent plain as user:password; otherwise the encoded
// authorization is made from empty text. The payload is cleaned, given the client address and
// normalized before being wrapped.
int GetSoapSvrXMLRequest(EMClientAPIXMLBuffer& request, SString& bridgeRequest, const in_addr* localAddress) {
    SString authorization;
    if (IsUsrnamePwdPresent(request)) {
        authorization = GetMD5HashAuthCode(request.GetUsername(), request.GetUserPassword());
    } else if (IsLocalSystem(request.GetServerName())) {
        AddUsernamePassword(request);
        authorization = request.GetUsername() + ":" + request.GetUserPassword();
    }
    SString code = GetBase64AuthCode(authorization);

    EMClientAPIXMLBuffer payload;
    if (int rc = request.GetCleanContent(payload)) return rc;
    // The address only informs the manager: a machine whose own name does
    // not resolve (a container, a chroot) still sends its requests.
    int address = payload.UpdateClientIP(localAddress);
    // Only an allocation failure stops the request; any other non-zero result is logged and leaves
    // hostip as the request had it.
    if (address == EMCLIENTAPI_ALLOCATION_ERROR) return address;
    if (address != 0)
        EMClientAPITNGLogAt(2, " ** Cannot resolve the local host IP address: hostip left as the request gave it");
    if (int rc = payload.Normalize()) return rc;

    SString body(kBodyStart);
    body += payload;
    body += kBodyEnd;
    char digits[32];
    // Content-Length in decimal, over the wrapped body.
    itoa(SizeOf(body), digits, 10);

    // Header lines end in a bare LF, and an empty line ends the header block.
    bridgeRequest = SString("POST /qxbridge HTTP/1.1\nHost:") + request.GetServerName() + ":" +
                    request.GetServerPort() + "\nUser-Agent: SoapClient 1.0\nAuthorization: Basic " + code +
                    "\nContent-Type:text/xml; charset=utf-8\nContent-Length:" + digits + "\n" +
                    "SOAPAction:\"urn:VELTRA-Kestrel:BridgeXMLInterface.v3/executeTextTransport\"\n\n";
    if ((bridgeRequest += body) != 0) return EMCLIENTAPI_ALLOCATION_ERROR;
    return 0;
}

int PerformRequest(EMClientAPISocket* connection, EMClientAPIXMLBuffer& request, EMClientAPIXMLBuffer& reply) {
    // Bytes waiting before the request goes are the tail of an earlier
    // reply; read after it, they would answer this request in its place.
    // Reopened before the request is built, so the request names the local
    // address of the connection that carries it.
    if (connection->IsMarkForDelete() || connection->HasStaleBytes()) {
        // Marked connections are reopened here as well, since a failed transfer marks them.
        if (int rc = connection->OpenSoapConnection(request.GetServerName(), request.GetServerPort())) return rc;
    }
    in_addr local{};
    // Without a connected socket, no address is passed on.
    bool connected = connection->LocalAddress(local) == 0;
    // The copy leaves the request untouched, so Transfers can send it again.
    EMClientAPIXMLBuffer copy(request);
    SString bridge;
    if (int rc = GetSoapSvrXMLRequest(copy, bridge, connected ? &local : nullptr)) return rc;
    EMClientAPITNGLogAt(2, " ** Socket connection for sending request is open");
    EMClientAPITNGLogAt(1, " ** Request sent to server ->", &bridge);
    if (int rc = connection->SendSoapRequest(bridge)) return rc;
    EMClientAPITNGLogAt(2, " ** Request sent to server");

    EMClientAPIXMLBuffer answer;
    int count = 0;
    if (int rc = connection->ReceiveSoapResponse(answer, count)) return rc;
    if (int rc = read_to_declaration(connection, answer, count)) return rc;
    int declaration = answer.Find("<?xml version");
    // Without an XML declaration the answer is an HTTP error page: one that mentions Unauthorized
    // counts as a permission failure, anything else as an invalid response.
    if (declaration < 0) {
        EMClientAPITNGLogAt(2, " ** Response from server received");
        EMClientAPITNGLogAt(2, " ** Response from server ->", &answer);
        return report(answer.Find("Unauthorized") >= 0 ? EMCLIENTAPI_PERMISSIONDENIED_ERROR
                                                       : EMCLIENTAPITNG_SOAPSERVER_RESPONSE_INVALID_ERROR);
    }
    // Without a length the reply's end cannot be told on a kept-alive
    // connection: refuse it (the connection is then dropped).
    int expected = answer.GetContentLength();
    if (expected < 0) return report(EMCLIENTAPITNG_SOAPSERVER_RESPONSE_INVALID_ERROR);
    if (expected > EMClientAPITNGMaxReplyBytes) {
        connection->MarkForDelete();
        return report(EMCLIENTAPITNG_REPLYTOOLARGE_ERROR);
    }
    // The reply is held once: storage for all of it is taken up front, the
    // rest is read straight into it, and the payload is unwrapped in place.
    size_t whole = static_cast<size_t>(declaration) + static_cast<size_t>(expected);
    size_t have = static_cast<size_t>(SizeOf(answer));
    if (static_cast<size_t>(count) > whole) {
        // More than the reply announced: the surplus is no answer to
        // anything, and what else the server sends cannot be trusted to
        // line up with requests on this connection.
        connection->MarkForDelete();
        if (have > whole) have = whole;
    }
    // The reply takes what was already read, capped at whole, and then reserves room for all of it
    // before the first answer's buffer is freed.
    if (reply.AssignRange(TextOf(answer), have) != 0 || reply.Reserve(whole) != 0)
        return report(EMCLIENTAPI_ALLOCATION_ERROR);
    answer.CleanupBuffer();
    // Each read asks for at most what is still owed: with whole 3200 and count 1200, the next read
    // takes no more than 2000. A close before the end fails with the receive code.
    for (size_t received = static_cast<size_t>(count); received < whole;) {
        int n = 0;
        if (int rc = connection->ReceiveInto(reply, whole - received, n)) return rc;
        received += static_cast<size_t>(n);
    }
    // A NUL inside the data ends what the text can hold.
    if (const void* nul = std::memchr(TextOf(reply), '\0', static_cast<size_t>(SizeOf(reply))))
        reply.Truncate(static_cast<size_t>(static_cast<const char*>(nul) - TextOf(reply)));
    EMClientAPITNGLogAt(2, " ** Response from server received");
    EMClientAPITNGLogAt(1, " ** Response from server ->", &reply);
    // Unwraps the payload from the envelope in place; its failure code is returned as it is.
    if (int rc = reply.TakeXmlPayload()) return rc;
    EMClientAPITNGLogAt(1, " ** Client response ->", &reply);
    return 0;
}

// Runs one exchange. After a socket-level failure it reopens the connection once and sends again,
// since a kept-alive connection may have been closed by the server. It then repeats the request
// while the reply shows a server condition.
int Transfers(EMClientAPISocket* connection, EMClientAPIXMLBuffer& request, EMClientAPIXMLBuffer& reply,
              int retries) {
    EMClientAPIXMLBuffer original(request);
    EMClientAPITNGLogAt(1, " ** Original received request from application ->", &request);
    int rc = PerformRequest(connection, request, reply);
    if (rc == EMCLIENTAPISOCKET_SOCKETNOTOPEN_ERROR || rc == EMCLIENTAPISOCKET_SEND_ERROR ||
        rc == EMCLIENTAPISOCKET_RECEIVE_ERROR) {
        // A kept-alive connection the server has since closed: one fresh try.
        rc = connection->OpenConnection(request.GetServerName(), request.GetServerPort());
        if (rc != 0) return rc;
        rc = PerformRequest(connection, request, reply);
    }
    if (rc != 0) return rc;
    EMClientAPITNGLogAt(2, " ** Request has been sent to server and response received");

    // With retries of zero or less, at most six repeats follow, e.g. retries 0 gives six.
    int limit = retries > 0 ? retries : 6;
    int condition = EMClientAPIAnalyzeResponse(reply, retries);
    for (int made = 0; condition != 0 && made < limit; ++made) {
        EMClientAPITNGLogAt(2, " ** Retrying to send the command due to a server condition.");
        // The pause depends on the condition the reply shows.
        EMClientAPISleepSeconds(static_cast<unsigned>(EMClientAPIRetryDelaySeconds(condition)));
        // Each repeat starts from the request as the application gave it.
        request = original;
        if ((rc = PerformRequest(connection, request, reply)) != 0) return rc;
        condition = EMClientAPIAnalyzeResponse(reply, retries);
    }
    // Still 0 when the limit is reached with a condition left: the last reply is what the caller
    // gets.
    return 0;
}

int EMClientAPITNGCommandEx(const char* request, char** response, int* responseLength, int retries) {
    // Outputs are cleared before the parameters are checked, so even a rejected call leaves none
    // of them stale.
    if (response != nullptr) *response = nullptr;
    if (responseLength != nullptr) *responseLength = 0;
    if (request == nullptr || response == nullptr || responseLength == nullptr)
        return report(EMCLIENTAPI_INVALIDPARAMETER_ERROR);
    EMClientAPIXMLBuffer reply;
    bool handedOver = false;
    int rc = EMClientAPITNGRunSequence(
        request, retries, reply,
        [&](const char* text) { return ExecuteELMCommandEx(text, response, responseLength, retries); }, handedOver);
    if (handedOver || rc != 0) return rc;
    // The reply's own buffer goes to the caller: a large reply is never
    // held twice.
    int n = SizeOf(reply);
    char* text = reply.Release();
    if (text == nullptr) {
        rc = report(EMCLIENTAPI_ALLOCATION_ERROR);
    } else {
        *response = text;
        *responseLength = n;
    }
    if (gnSockDestroy) EMClientAPITNGCleanup();
    return rc;
}

int EMClientAPITNGCommand(const char* request, char* response, int responseSize, int retries) {
    if (response == nullptr || responseSize == 0) return report(EMCLIENTAPI_INVALIDPARAMETER_ERROR);
    if (request == nullptr) return report(EMCLIENTAPI_INVALIDPARAMETER_ERROR);
    EMClientAPIXMLBuffer reply;
    bool handedOver = false;
    int rc = EMClientAPITNGRunSequence(
        request, retries, reply, [&](const char* text) { return ExecuteELMCommand(text, response, responseSize, retries); },
        handedOver);
    if (handedOver || rc != 0) return rc;
    int n = SizeOf(reply);
    // The copy includes the terminating NUL, so a reply of 99 characters needs responseSize of at
    // least 100.
    if (n >= responseSize) {
        rc = report(EMCLIENTAPI_BUFFERTOOSMALL_ERROR);
    } else {
        std::memcpy(response, TextOf(reply), static_cast<size_t>(n) + 1);
        EMClientAPITNGLogAt(2, " ** The response buffer has been copied into receiving buffer");
    }
    if (gnSockDestroy) EMClientAPITNGCleanup();
    return rc;
}

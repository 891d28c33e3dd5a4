#!/usr/bin/env python3
"""A client of talo-sim's bridge written with Python's standard library only.

The bridge escapes "<" and ">" of the reply document inside xmlPayload and
nothing else, as the array's does: values are raw, so an "&" arrives as it
is. A client reads the payload as text between its tags, undoes those two
escapes, and finds every reply it asks for readable, "&" and all.
"""
import argparse
import base64
import hashlib
import http.client
import json
import os
import random
import re
import subprocess
import sys
import tempfile

SCENARIO = {
    "manager": {"version": "PY-1.0", "build": "Dec 11 2026"},
    "systems": [{
        "name": "Lab",
        "props": {"Operational_State": "Good", "Console_LUN_ID": "", "Comments": "Demo & test"},
        "objects": [{"type": "StorageClient", "name": "\\Hosts\\R&D",
                     "props": {"IPAddress": "", "Operating_system": "WINDOWS", "Comments": "a & b"}}],
    }],
}


def basic(user, password):
    proof = hashlib.md5((user + ":" + password).encode()).hexdigest().upper()
    return base64.b64encode((user + ":" + proof).encode()).decode()


def call(address, document):
    payload = document.replace("<", "&lt;").replace(">", "&gt;")
    body = ('<?xml version="1.0" encoding="utf-8"?>\n<soap:Envelope '
            'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">\n<soap:Body>\n'
            '<m:executeTextTransport xmlns:m="urn:VELTRA-Kestrel:BridgeXMLInterface.v3">\n'
            "<xmlPayload>" + payload + "</xmlPayload>\n</m:executeTextTransport>\n</soap:Body>\n</soap:Envelope>")
    connection = http.client.HTTPConnection(address, 12301, timeout=10)
    connection.request("POST", "/qxbridge", body.encode(), {
        "Authorization": "Basic " + basic("administrator", "password"),
        "Content-Type": "text/xml; charset=utf-8",
        "SOAPAction": '"urn:VELTRA-Kestrel:BridgeXMLInterface.v3/executeTextTransport"'})
    response = connection.getresponse()
    text = response.read().decode()
    connection.close()
    if response.status != 200:
        raise RuntimeError("HTTP %d: %s" % (response.status, text))
    found = re.search(r"<xmlPayload>(.*)</xmlPayload>", text, re.S)
    if not found:
        raise RuntimeError("no xmlPayload in " + text)
    return found.group(1).replace("&lt;", "<").replace("&gt;", ">")


def legacy_get(type_name, element_id="", object_id=""):
    return ('<SOAP:Envelope xmlns:SOAP="urn:schemas-xmlsoap-org:soap.v1">\n'
            "<SOAP:Body=tessel-brindle:qxapi.v1>\n<m:Get xmlns:m=\"FENN-URI\">\n"
            '<ID xsd:type="string">%s</ID>\n<ElementID xsd:type="string">%s</ElementID>\n'
            '<Type xsd:type="string">%s</Type>\n</m:Get>\n</SOAP:Body>\n</SOAP:Envelope>\n'
            % (object_id, element_id, type_name))


def value(document, name):
    found = re.search("<%s>(.*?)</%s>" % (name, name), document, re.S)
    return found.group(1) if found else None


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--sim", required=True)
    options = args.parse_args()
    address = "127.%d.%d.%d" % (random.randint(100, 200), random.randint(0, 255), random.randint(2, 254))
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        scenario = os.path.join(folder, "scenario.json")
        with open(scenario, "w") as f:
            json.dump(SCENARIO, f)
        sim = subprocess.Popen([options.sim, "--address", address, "--control-port", "0", "--scenario", scenario],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            for line in sim.stdout:
                if line.startswith("talo-sim: ready"):
                    break
            else:
                print("FAILED: talo-sim did not start")
                return 1

            systems = call(address, legacy_get("Element"))
            if "<Name>Lab</Name>" not in systems:
                failures.append("the system list lacks Lab:\n" + systems)
            cell = value(systems, "ID")
            lab = call(address, legacy_get("Element", "", cell or ""))
            if value(lab, "Comments") != "Demo & test":
                failures.append("the system's comment is not raw: %r" % value(lab, "Comments"))
            hosts = call(address, legacy_get("StorageClient", cell or ""))
            if "<Name>\\Hosts\\R&D</Name>" not in hosts:
                failures.append("the host list lacks \\Hosts\\R&D as named:\n" + hosts)
            if "&amp;" in systems + lab + hosts:
                failures.append("a reply holds &amp;")
            version = call(address, "<Envelope xmlns='http://www.veltra.com/qxapiv3'><Header><version>3.00"
                                    "</version></Header><Body><NsaServerOperation><getsysteminfo/>"
                                    "</NsaServerOperation></Body></Envelope>\n")
            if value(version, "emversion") != "PY-1.0":
                failures.append("the version reply is not read:\n" + version)
        finally:
            sim.terminate()
            sim.wait(5)
    for f in failures:
        print("FAILED: " + f)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

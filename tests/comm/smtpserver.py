"""A local SMTP server for the tests: listens on 127.0.0.1, stores every accepted message as
JSON (envelope, decoded headers, body text, attachments with the members of zip files) in
the output folder, and runs until its standard input closes."""

import argparse
import base64
import email
import io
import json
import os
import ssl
import sys
import zipfile
from email import policy

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--out", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user")
parser.add_argument("--password")
parser.add_argument("--refuse", default="")
args = parser.parse_args()
refused = {a for a in args.refuse.split(",") if a}
counter = [0]


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in refused:
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=policy.default)
        raw_head = envelope.content.split(b"\r\n\r\n", 1)[0].decode("latin-1")
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "authenticated": bool(session.authenticated),
            "raw_headers": raw_head,
            "raw": envelope.content.decode("latin-1"),
            "headers": {k: str(v) for k, v in message.items()},
            "body": "",
            "attachments": [],
        }
        for part in message.walk():
            if part.is_multipart():
                continue
            filename = part.get_filename()
            if filename is None and part.get_content_type() == "text/plain" and not record["body"]:
                record["body"] = part.get_content()
                continue
            data = part.get_payload(decode=True) or b""
            entry = {"filename": filename, "content_type": part.get_content_type(), "size": len(data),
                     "data": base64.b64encode(data).decode(), "members": {}}
            if zipfile.is_zipfile(io.BytesIO(data)):
                with zipfile.ZipFile(io.BytesIO(data)) as archive:
                    for name in archive.namelist():
                        entry["members"][name] = base64.b64encode(archive.read(name)).decode()
            record["attachments"].append(entry)
        counter[0] += 1
        target = os.path.join(args.out, "%03d.json" % counter[0])
        with open(target + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(target + ".tmp", target)
        return "250 2.0.0 Ok: queued as %03d" % counter[0]


def authenticator(server, session, envelope, mechanism, auth_data):
    if (isinstance(auth_data, LoginPassword) and args.user is not None
            and auth_data.login == os.fsencode(args.user)
            and auth_data.password == os.fsencode(args.password)):
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


options = {}
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    options.update(tls_context=context, require_starttls=True)
else:
    options.update(auth_require_tls=False)
if args.user is not None:
    options.update(authenticator=authenticator, auth_required=True)

controller = Controller(Handler(), hostname="127.0.0.1", port=args.port, **options)
controller.start()
print("ready", flush=True)
sys.stdin.read()
controller.stop()

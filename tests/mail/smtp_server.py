#!/usr/bin/python3
"""A throwaway SMTP server on the loopback address for the mail tests.

Each message it accepts is parsed with Python's e-mail package and written as one JSON file
(message-N.json) into the folder given: envelope, headers, body text, attachments (base64),
the log-in name used and whether the connection was encrypted. Every AUTH attempt is noted
in auth-attempts.txt, so a test can show that no password left the client. Prints the port on
its first line once it listens, and stops when its standard input closes.
"""
import argparse
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Keeper:
    def __init__(self, folder, refuse_rcpt, refuse_once):
        self.folder = folder
        self.refuse_rcpt = refuse_rcpt
        self.refuse_once = set(refuse_once or [])
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse_rcpt:
            return self.refuse_rcpt
        if address in self.refuse_once:
            self.refuse_once.discard(address)
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(msg["From"] or ""),
            "to": str(msg["To"] or ""),
            "cc": str(msg["Cc"] or ""),
            "subject": str(msg["Subject"] or ""),
            "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
            "attachments": [
                {"filename": part.get_filename(), "content": base64.b64encode(part.get_payload(decode=True)).decode()}
                for part in msg.iter_attachments()
            ],
            "login": session.auth_data if isinstance(session.auth_data, str) else None,
            "encrypted": server.transport.get_extra_info("cipher") is not None,
        }
        name = os.path.join(self.folder, "message-%d.json" % self.count)
        with open(name + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(name + ".part", name)
        return "250 Message accepted for delivery"


def authenticator(folder, user, password):
    def check(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(folder, "auth-attempts.txt"), "a", encoding="utf-8") as f:
            f.write(mechanism + "\n")
        if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and auth_data.password.decode() == password:
            return AuthResult(success=True, auth_data=user)
        return AuthResult(success=False, handled=False)
    return check


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--folder", required=True)
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="TLS from the first byte")
    p.add_argument("--auth", nargs=2, metavar=("USER", "PASSWORD"))
    p.add_argument("--auth-in-clear", action="store_true", help="offer AUTH without encryption")
    p.add_argument("--refuse-rcpt", help="the reply to every RCPT, e.g. '550 5.1.1 No such mailbox'")
    p.add_argument("--refuse-once", action="append", metavar="ADDRESS", help="refuse this recipient the first time only")
    a = p.parse_args()

    kwargs = {}
    cert = a.starttls or a.tls
    if cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert[0], cert[1])
        if a.starttls:
            kwargs["tls_context"] = context
        else:
            kwargs["ssl_context"] = context
    if a.auth:
        kwargs["authenticator"] = authenticator(a.folder, a.auth[0], a.auth[1])
        kwargs["auth_require_tls"] = not a.auth_in_clear
    port = free_port()
    controller = Controller(Keeper(a.folder, a.refuse_rcpt, a.refuse_once), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()

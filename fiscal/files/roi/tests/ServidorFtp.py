#!/usr/bin/env python3
"""A scripted FTP server on 127.0.0.1 for the upload tests.

Serves connections one after the other, in passive mode. Every command line
goes to <folder>/comandos.txt as "<connection> <line>", and the bytes of each
STOR to <folder>/<connection>-<name>. Prints its port on the first line of
standard output. Options: --recusa-login (530 to PASS), --mode-500 (500 to
MODE)."""
import socket
import sys
import os

pasta = sys.argv[1]
recusa_login = '--recusa-login' in sys.argv
mode_500 = '--mode-500' in sys.argv

escuta = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
escuta.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
escuta.bind(('127.0.0.1', 0))
escuta.listen(5)
print(escuta.getsockname()[1], flush=True)

log = open(os.path.join(pasta, 'comandos.txt'), 'a', buffering=1)
conexao = 0
while True:
    cli, _ = escuta.accept()
    conexao += 1
    arq = cli.makefile('rwb', buffering=0)

    def responde(texto):
        arq.write((texto + '\r\n').encode())

    responde('220 servidor de teste')
    dados = None
    while True:
        linha = arq.readline()
        if not linha:
            break
        linha = linha.decode('latin-1').rstrip('\r\n')
        log.write('%d %s\n' % (conexao, linha))
        cmd, _, arg = linha.partition(' ')
        cmd = cmd.upper()
        if cmd == 'USER':
            responde('331 senha')
        elif cmd == 'PASS':
            responde('530 login recusado' if recusa_login else '230 ok')
        elif cmd == 'PWD':
            responde('257 "/"')
        elif cmd in ('EPSV', 'PASV'):
            if dados:
                dados.close()
            dados = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            dados.bind(('127.0.0.1', 0))
            dados.listen(1)
            p = dados.getsockname()[1]
            if cmd == 'EPSV':
                responde('229 Entering Extended Passive Mode (|||%d|)' % p)
            else:
                responde('227 Entering Passive Mode (127,0,0,1,%d,%d)' % (p // 256, p % 256))
        elif cmd == 'TYPE':
            responde('200 tipo')
        elif cmd == 'MODE':
            responde('500 nao entendido' if mode_500 else '200 modo')
        elif cmd == 'STOR':
            responde('150 enviando')
            con, _ = dados.accept()
            recebido = b''
            while True:
                b = con.recv(65536)
                if not b:
                    break
                recebido += b
            con.close()
            dados.close()
            dados = None
            with open(os.path.join(pasta, '%d-%s' % (conexao, arg)), 'wb') as f:
                f.write(recebido)
            responde('226 recebido')
        elif cmd == 'QUIT':
            responde('221 tchau')
            break
        else:
            responde('502 nao implementado')
    cli.close()

#pragma once
// The settings of the certificate, signature and transport facade, shared by
// the configuration, the back-ends and the signature template.

enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt, cryCNGCrypt };
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum TSSLC14NMode { cmC14N_1_0, cmC14N_EXCLUSIVE };
enum TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
// fshHexa: upper-case hexadecimal; fshBinario: the raw bytes.
enum TFormatoSaidaHash { fshHexa, fshBase64, fshBinario };

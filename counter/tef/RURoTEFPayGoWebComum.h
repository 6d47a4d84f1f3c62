#pragma once
// The numbers the PayGo Web client library speaks in (information
// identifiers, operations, confirmation statuses, results, kinds of data
// request, validation and entry, PIN-pad prompts) and the names the log and
// some messages show for them; and the currency numbers of the component
// against the ISO 4217 codes the library uses.

#include <QString>

#include <cstdint>
#include <vector>

// Codes the binding and the back-end act on.
enum : uint16_t {
    PWINFO_RET = 0, PWINFO_POSID = 17, PWINFO_AUTNAME = 21, PWINFO_AUTVER = 22, PWINFO_AUTDEV = 23,
    PWINFO_MERCHCNPJCPF = 28, PWINFO_AUTCAP = 36, PWINFO_TOTAMNT = 37, PWINFO_CURRENCY = 38, PWINFO_CURREXP = 39,
    PWINFO_FISCALREF = 40, PWINFO_CARDTYPE = 41, PWINFO_REQNUM = 50, PWINFO_AUTHSYST = 53, PWINFO_VIRTMERCH = 54,
    PWINFO_AUTMERCHID = 56, PWINFO_FINTYPE = 59, PWINFO_INSTALLMENTS = 60, PWINFO_RESULTMSG = 66,
    PWINFO_CNFREQ = 67, PWINFO_AUTLOCREF = 68, PWINFO_AUTEXTREF = 69, PWINFO_TRNORIGDATE = 87,
    PWINFO_TRNORIGNSU = 88, PWINFO_TRNORIGAMNT = 96, PWINFO_TRNORIGAUTH = 98, PWINFO_LANGUAGE = 108,
    PWINFO_PROCESSMSG = 111, PWINFO_TRNORIGREQNUM = 114, PWINFO_TRNORIGTIME = 115, PWINFO_CNCDSPMSG = 116,
    PWINFO_CNCPPMSG = 117, PWINFO_TRNORIGLOCREF = 120, PWINFO_CARDFULLPAN = 193, PWINFO_CARDEXPDATE = 194,
    PWINFO_BARCODENTMODE = 233, PWINFO_BARCODE = 234, PWINFO_MERCHADDDATA4 = 243, PWINFO_AUTHMNGTUSER = 245,
    PWINFO_AUTHTECHUSER = 246, PWINFO_TRNORIGAUTHCODE = 254, PWINFO_AUTHPOSQRCODE = 8055,
    PWINFO_USINGPINPAD = 32513, PWINFO_PPCOMMPORT = 32514, PWINFO_IDLEPROCTIME = 32516,
    PWINFO_PNDAUTHSYST = 32517, PWINFO_PNDVIRTMERCH = 32518, PWINFO_PNDREQNUM = 32519, PWINFO_PNDAUTLOCREF = 32520,
    PWINFO_PNDAUTEXTREF = 32521, PWINFO_PPINFO = 32533, PWINFO_DSPQRPREF = 32592,
};

enum : uint8_t {
    PWOPER_NULL = 0, PWOPER_ADMIN = 32, PWOPER_SALE = 33, PWOPER_SALEVOID = 34, PWOPER_PREPAID = 35,
    PWOPER_CHECKINQ = 36, PWOPER_VERSION = 252,
};

enum : uint32_t {
    PWCNF_CNF_AUTO = 289, PWCNF_CNF_MANU_AUT = 12833, PWCNF_REV_MANU_AUT = 12849, PWCNF_REV_ABORT = 274737,
    PWCNF_REV_PWR_AUT = 536881, PWCNF_REV_FISC_AUT = 602417,
};

enum : int16_t {
    PWRET_OK = 0, PWRET_PPS_TIMEOUT2 = -400, PWRET_PPS_CANCEL2 = -402, PWRET_PPS_TIMEOUT = -2112,
    PWRET_PPS_CANCEL = -2113, PWRET_INVALIDTRN = -2482, PWRET_NOMANDATORY = -2483, PWRET_PPCOMERR = -2484,
    PWRET_WRITERR = -2485, PWRET_FALLBACK = -2486, PWRET_DLLNOTINIT = -2487, PWRET_TRNNOTINIT = -2488,
    PWRET_TIMEOUT = -2490, PWRET_CANCEL = -2491, PWRET_BUFOVFLW = -2492, PWRET_NOTHING = -2493,
    PWRET_INVCALL = -2494, PWRET_DISPLAY = -2495, PWRET_NODATA = -2496, PWRET_MOREDATA = -2497,
    PWRET_NOTINST = -2498, PWRET_INVPARAM = -2499, PWRET_FROMHOSTPENDTRN = -2599,
};

enum : uint8_t {
    PWDAT_MENU = 1, PWDAT_TYPED = 2, PWDAT_CARDINF = 3, PWDAT_PPENTRY = 5, PWDAT_PPENCPIN = 6, PWDAT_CARDOFF = 9,
    PWDAT_CARDONL = 10, PWDAT_PPCONF = 11, PWDAT_BARCODE = 12, PWDAT_PPREMCRD = 13, PWDAT_PPGENCMD = 14,
    PWDAT_PPDATAPOSCNF = 16, PWDAT_USERAUTH = 17, PWDAT_DSPCHECKOUT = 18, PWDAT_TSTKEY = 19, PWDAT_DSPQRCODE = 20,
};

enum : uint8_t {
    PWVAL_Nenhuma = 0, PWVAL_NaoVazio = 1, PWVAL_Modulo10 = 2, PWVAL_CPF_CNPJ = 3, PWVAL_MMAA = 4,
    PWVAL_DDMMAA = 5, PWVAL_DuplaDigitacao = 6,
};

enum : uint8_t { PWTYP_ReadOnly = 0, PWTYP_Numerico = 1, PWTYP_AlfaNumEsp = 7 };

// A listed code gives its name; any other the family's prefix followed by
// the code in decimal ("PWINFO_4", "PWRET_-2476").
QString PWINFOToString(uint16_t iINFO);
QString PWOPERToString(uint8_t iOPER);
QString PWCNFToString(uint32_t iCNF);
QString PWRETToString(int16_t iRET);
QString PWDATToString(uint8_t bTipoDado);
QString PWVALToString(uint8_t bValidacaoDado);
QString PWTYPToString(uint8_t bTiposEntradaPermitidos);
QString PWDPINToString(uint16_t iDPIN);

// 0, 1 and 2 are the real, the dollar and the euro; any other number passes
// unchanged.
uint16_t MoedaToISO4217(uint8_t Moeda);
// 986, 840 and 978 back to 0, 1 and 2. No component currency exists for any
// other code: it reads as 0, the real.
uint8_t ISO4217ToMoeda(uint16_t CodigoISO);

namespace kv::tef {

// The information identifiers that have a name, ascending.
const std::vector<uint16_t> &IdentificadoresPayGoWeb();

} // namespace kv::tef

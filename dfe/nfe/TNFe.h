/*
 * Groups nest as plain members down to the leaves, so a TNFe is one object tree that cannot be
 * copied and is passed by reference. Its constructor only sets the country of the issuer and
 * recipient addresses. Several groups reuse one layout by inheritance: the recipient address, the
 * delivery place, each trailer and each fiscal observation add nothing to the class they derive
 * from. The query service reads ide.tpAmb, ide.dhEmi, ide.mod, the issuer's CNPJCPF and IE, and
 * the signature digest, and writes the status and protocol fields of procNFe.
 */
#pragma once
// The in-memory form of one NF-e or NFC-e (models 55 and 65, layouts 2.00 to
// 4.00 with the IBS, CBS and IS groups): one class per layout group, one field
// per element or attribute, named after its tag, and one owning list per
// repeatable group. It holds data only: the writer reads it, the reader fills
// it, and nothing in it changes by itself.
//
// Field kinds: texts are QString (empty = not informed); amounts, rates and
// quantities of the classic groups are kv::DecimalFixo (four decimals); unit
// prices, a few cane and credit values and every IBS, CBS and IS value are
// double, as the layout's consumers expect; dates are QDateTime, a null one
// (or one on the zero date) meaning "not informed".
//
// Child groups are members, so they exist as long as their owner; list
// items are owned by their list.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/ListaPropria.h"
#include "dfe/core/TSignature.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TProcNFe.h"

#include <QDateTime>
#include <QString>

// ---------------------------------------------------------------- frame

class TinfNFe
{
public:
    // "NFe" followed by the 44-digit access key.
    QString Id;
    // 2.0, 3.0, 3.1 or 4.0; every layout test of the writer and reader reads it.
    double versao = 0;
};

class TinfNFeSupl
{
public:
    QString qrCode;
    QString urlChave;
};

class TinfPAA
{
public:
    QString CNPJPAA;
    QString SignatureValue;
    QString Modulus;
    QString Exponent;
};

class TinfRespTec
{
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    // Filled by the reader only: the writer computes them from its own
    // configuration.
    int idCSRT = 0;
    QString hashCSRT;
};

// ---------------------------------------------------------------- identification

class TDFErefCollectionItem
{
public:
    // 44-digit access key of the referenced document.
    QString chave;
};
using TDFErefCollection = kv::ListaPropria<TDFErefCollectionItem>;

// Unlike TRefNFP, keeps the issuer as CNPJ only and the model as an int; its ints start at 0.
class TRefNF
{
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
};

// mod is a QString here, while TRefNF holds it as an int, so copying a reference between the two
// needs a conversion.
class TRefNFP
{
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString mod;
    int serie = 0;
    int nNF = 0;
};

// nECF and nCOO are texts, so any leading zeros they carry are kept.
class TRefECF
{
public:
    TdfECFModRef mod = ECFModRefVazio;
    QString nECF;
    QString nCOO;
};

// Every kind of reference sits side by side in each item, and no field marks which one is meant;
// all of them start empty or zero.
class TNFrefCollectionItem
{
public:
    QString refNFe;
    QString refNFeSig;
    QString refCTe;
    TRefNF refNF;
    TRefECF refECF;
    TRefNFP refNFP;
};
using TNFrefCollection = kv::ListaPropriaComAdd<TNFrefCollectionItem>;

// Its two enums start at their Nenhum members and pRedutor at 0; refDFeAnt is a list it owns and
// is destroyed with the group.
class TgCompraGov
{
public:
    TtpEnteGov tpEnteGov = tegNenhum;
    double pRedutor = 0;
    TtpOperGov tpOperGov = togNenhum;
    TDFErefCollection refDFeAnt;
};

// Uses the same owning list type as gCompraGov.refDFeAnt, so both hold bare access keys.
class TgPagAntecipado
{
public:
    TDFErefCollection refNFe;
};

// A fresh TIde has indPag at ipVista, unlike the payment item's indPag, which starts at ipNenhum.
class TIde
{
public:
    int cUF = 0;
    int cNF = 0;
    QString natOp;
    TdfIndicadorPagamento indPag = ipVista;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
    // Written as dEmi (and dSaiEnt) before layout 3.00.
    QDateTime dhEmi;
    QDateTime dhSaiEnt;
    // Time of exit, before layout 3.00.
    QDateTime hSaiEnt;
    TTipoNF tpNF = tnfEntrada;
    TdfDestinoOperacao idDest = doInterna;
    int cMunFG = 0;
    // An owned list; its items are destroyed with the TIde.
    TNFrefCollection NFref;
    TRURoTipoImpressao tpImp = tiSemGeracao;
    TRURoTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    // The query service takes the environment from the first loaded note's tpAmb, so this
    // production default is used whenever the caller never sets it.
    TRURoTipoAmbiente tpAmb = taProducao;
    TdfFinalidadeNFe finNFe = fnNormal;
    TdfConsumidorFinal indFinal = cfNao;
    TdfPresencaComprador indPres = pcNao;
    TdfIndIntermed indIntermed = iitNenhum;
    TRURoProcessoEmissao procEmi = pe0;
    QString verProc;
    QDateTime dhCont;
    QString xJust;
    int cMunFGIBS = 0;
    TtpNFDebito tpNFDebito = tndNenhum;
    TtpNFCredito tpNFCredito = tncNenhum;
    TgCompraGov gCompraGov;
    TgPagAntecipado gPagAntecipado;
    QDateTime dPrevEntrega;
    QString cIndOp;
};

// ---------------------------------------------------------------- parties and places

class TenderEmit
{
public:
    // cPais starts at 0 here; TNFe's constructor sets it and xPais for the issuer and recipient
    // addresses only.
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    // Held as an int, so any leading zero is not kept in the value itself.
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
};

// Adds nothing to TenderEmit, so the recipient address has the issuer's fields, fone included.
class TEnderDest : public TenderEmit
{
};

// The query service builds the note's folder from CNPJCPF and IE, together with ide.mod.
class TEmit
{
public:
    // CNPJ or CPF, told apart by the number of digits.
    QString CNPJCPF;
    QString xNome;
    QString xFant;
    TenderEmit enderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TdfCRT CRT = crtRegimeNormal;
    QString ISUFEmit;
};

// dEmi and dPag are full date-times; vDAR uses the classic four-decimal amount type.
class TAvulsa
{
public:
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    QDateTime dEmi;
    kv::DecimalFixo vDAR;
    QString repEmi;
    QDateTime dPag;
};

// CNPJCPF and idEstrangeiro are separate texts; nothing in this class ties one to the other.
class TDest
{
public:
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    TEnderDest enderDest;
    TindIEDest indIEDest = ie1;
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
};

// Pick-up and delivery places; no country default.
class TRetirada
{
public:
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
    QString email;
    QString IE;
};

// Adds nothing to TRetirada, so both places have the same fields, email and IE included.
class TEntrega : public TRetirada
{
};

// One CNPJ or CPF per item, held in a single text like the parties' CNPJCPF.
class TautXMLCollectionItem
{
public:
    QString CNPJCPF;
};
using TautXMLCollection = kv::ListaPropria<TautXMLCollectionItem>;

// ---------------------------------------------------------------- products

class TAdiCollectionItem
{
public:
    int nAdicao = 0;
    int nSeqAdic = 0;
    QString cFabricante;
    kv::DecimalFixo vDescDI;
    QString nDraw;
};
using TAdiCollection = kv::ListaPropria<TAdiCollectionItem>;

// Owns its adi list, so removing a DI item also drops its adi items.
class TDICollectionItem
{
public:
    QString nDI;
    QDateTime dDI;
    QString xLocDesemb;
    QString UFDesemb;
    QDateTime dDesemb;
    TdfTipoViaTransp tpViaTransp = tvMaritima;
    kv::DecimalFixo vAFRMM;
    TdfTipoIntermedio tpIntermedio = tiContaPropria;
    // Written as CNPJ or CPF by the number of digits.
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    TAdiCollection adi;
};
using TDICollection = kv::ListaPropria<TDICollectionItem>;

class TNVECollectionItem
{
public:
    QString NVE;
};
using TNVECollection = kv::ListaPropria<TNVECollectionItem>;

// chNFe is a text key; qExport uses the four-decimal type.
class TdetExportCollectionItem
{
public:
    QString nDraw;
    QString nRE;
    QString chNFe;
    kv::DecimalFixo qExport;
};
using TdetExportCollection = kv::ListaPropria<TdetExportCollectionItem>;

class TRastroCollectionItem
{
public:
    QString nLote;
    kv::DecimalFixo qLote;
    QDateTime dFab;
    QDateTime dVal;
    QString cAgreg;
};
using TRastroCollection = kv::ListaPropria<TRastroCollectionItem>;

// Holds the batch fields and vPMC together in one item.
class TMedCollectionItem
{
public:
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    kv::DecimalFixo qLote;
    QDateTime dFab;
    QDateTime dVal;
    kv::DecimalFixo vPMC;
};
using TMedCollection = kv::ListaPropria<TMedCollectionItem>;

class TArmaCollectionItem
{
public:
    TdfTipoArma tpArma = tarUsoPermitido;
    QString nSerie;
    QString nCano;
    QString descr;
};
using TArmaCollection = kv::ListaPropria<TArmaCollectionItem>;

class TCredPresumidoCollectionItem
{
public:
    QString cCredPresumido;
    double pCredPresumido = 0;
    double vCredPresumido = 0;
};
using TCredPresumidoCollection = kv::ListaPropria<TCredPresumidoCollectionItem>;

// Most fields are texts, so codes keep any leading zeros; only anoMod, anoFab, tpVeic, espVeic,
// lota and tpRest are ints.
class TveicProd
{
public:
    TdfTipoOperacaoVeiculo tpOp = toVendaConcessionaria;
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TdfCondicaoVeiculo condVeic = cvAcabado;
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;
};

class TCIDE
{
public:
    kv::DecimalFixo qBCProd;
    kv::DecimalFixo vAliqProd;
    kv::DecimalFixo vCIDE;
};

class TICMSComb
{
public:
    kv::DecimalFixo vBCICMS;
    kv::DecimalFixo vICMS;
    kv::DecimalFixo vBCICMSST;
    kv::DecimalFixo vICMSST;
};

class TICMSInter
{
public:
    kv::DecimalFixo vBCICMSSTDest;
    kv::DecimalFixo vICMSSTDest;
};

class TICMSCons
{
public:
    kv::DecimalFixo vBCICMSSTCons;
    kv::DecimalFixo vICMSSTCons;
    QString UFCons;
};

class Tencerrante
{
public:
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    kv::DecimalFixo vEncIni;
    kv::DecimalFixo vEncFin;
};

class TorigCombCollectionItem
{
public:
    TdfIndImport indImport = iimNacional;
    int cUFOrig = 0;
    kv::DecimalFixo pOrig;
};
using TorigCombCollection = kv::ListaPropria<TorigCombCollectionItem>;

// Always holds its CIDE, ICMS, encerrante and origComb groups as members, even for an item that is
// not a fuel.
class TComb
{
public:
    int cProdANP = 0;
    kv::DecimalFixo pMixGN;
    QString descANP;
    kv::DecimalFixo pGLP;
    kv::DecimalFixo pGNn;
    kv::DecimalFixo pGNi;
    kv::DecimalFixo vPart;
    QString CODIF;
    kv::DecimalFixo qTemp;
    QString UFCons;
    TCIDE CIDE;
    TICMSComb ICMSComb;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    kv::DecimalFixo pBio;
    TorigCombCollection origComb;
};

// Every subgroup and list is a member, so each item carries the vehicle, fuel, medicine and weapon
// groups whether they are used or not.
class TProd
{
public:
    QString cProd;
    // The item number, written as the nItem attribute of det.
    int nItem = 0;
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    kv::DecimalFixo qCom;
    double vUnCom = 0;
    kv::DecimalFixo vProd;
    QString cEANTrib;
    QString uTrib;
    kv::DecimalFixo qTrib;
    double vUnTrib = 0;
    kv::DecimalFixo vFrete;
    kv::DecimalFixo vSeg;
    kv::DecimalFixo vDesc;
    kv::DecimalFixo vOutro;
    TdfIndicadorTotal indTot = itSomaTotalNFe;
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TMedCollection med;
    TArmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    TNVECollection NVE;
    QString CEST;
    TdfIndEscala indEscala = ieNenhum;
    QString CNPJFab;
    QString cBenef;
    QString cBarra;
    QString cBarraTrib;
    TCredPresumidoCollection gCred;
    TIndicadorEx indBemMovelUsado = indExNenhum;
    TTpCredPresIBSZFM tpCredPresIBSZFM = tcpNenhum;

    // A plain assignment: no format check or trimming, so any text is kept exactly as given.
    void SetCFOP(const QString &Value) { CFOP = Value; }
};

// ---------------------------------------------------------------- item taxes

// One class for every ICMS situation; the writer picks the tags by CST or
// CSOSN.
class TICMS
{
public:
    TOrigemMercadoria orig = oe0;
    // CST and CSOSN both start empty, so a fresh item has no situation until the caller sets one
    // of them.
    TCSTIcms CST = cstVazio;
    TCSOSNIcms CSOSN = csosnVazio;
    TdfDeterminacaoBaseIcms modBC = dbiMargemValorAgregado;
    kv::DecimalFixo pRedBC;
    kv::DecimalFixo vBC;
    kv::DecimalFixo pICMS;
    kv::DecimalFixo vICMS;
    TdfDeterminacaoBaseIcmsST modBCST = dbisPrecoTabelado;
    kv::DecimalFixo pMVAST;
    kv::DecimalFixo pRedBCST;
    kv::DecimalFixo vBCST;
    kv::DecimalFixo pICMSST;
    kv::DecimalFixo vICMSST;
    QString UFST;
    kv::DecimalFixo pBCOp;
    kv::DecimalFixo vBCSTRet;
    kv::DecimalFixo vICMSSTRet;
    // Starts at mdiTaxi, as motDesICMSST does, so a reason that was never set reads the same as
    // that member.
    TdfMotivoDesoneracaoICMS motDesICMS = mdiTaxi;
    kv::DecimalFixo pCredSN;
    kv::DecimalFixo vCredICMSSN;
    kv::DecimalFixo vBCSTDest;
    kv::DecimalFixo vICMSSTDest;
    kv::DecimalFixo vICMSDeson;
    kv::DecimalFixo vICMSOp;
    kv::DecimalFixo pDif;
    kv::DecimalFixo vICMSDif;
    kv::DecimalFixo vBCFCP;
    kv::DecimalFixo pFCP;
    kv::DecimalFixo vFCP;
    kv::DecimalFixo vBCFCPST;
    kv::DecimalFixo pFCPST;
    kv::DecimalFixo vFCPST;
    kv::DecimalFixo vBCFCPSTRet;
    kv::DecimalFixo pFCPSTRet;
    kv::DecimalFixo vFCPSTRet;
    kv::DecimalFixo pST;
    kv::DecimalFixo pRedBCEfet;
    kv::DecimalFixo vBCEfet;
    kv::DecimalFixo pICMSEfet;
    kv::DecimalFixo vICMSEfet;
    kv::DecimalFixo vICMSSubstituto;
    kv::DecimalFixo vICMSSTDeson;
    TdfMotivoDesoneracaoICMS motDesICMSST = mdiTaxi;
    kv::DecimalFixo vFCPDif;
    kv::DecimalFixo vFCPEfet;
    kv::DecimalFixo pFCPDif;
    kv::DecimalFixo adRemICMS;
    kv::DecimalFixo vICMSMono;
    kv::DecimalFixo adRemICMSReten;
    kv::DecimalFixo vICMSMonoReten;
    kv::DecimalFixo vICMSMonoDif;
    kv::DecimalFixo adRemICMSRet;
    kv::DecimalFixo vICMSMonoRet;
    kv::DecimalFixo qBCMono;
    kv::DecimalFixo qBCMonoReten;
    kv::DecimalFixo pRedAdRem;
    TdfMotRedAdRem motRedAdRem = mraTransporteColetivo;
    kv::DecimalFixo vICMSMonoOp;
    kv::DecimalFixo qBCMonoRet;
    TIndicadorEx indDeduzDeson = indExNenhum;
    QString cBenefRBC;
};

// qSelo is an int count while the amounts use the four-decimal type; CST starts at ipi00.
class TIPI
{
public:
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    TdfCSTIpi CST = ipi00;
    kv::DecimalFixo vBC;
    kv::DecimalFixo qUnid;
    kv::DecimalFixo vUnid;
    kv::DecimalFixo pIPI;
    kv::DecimalFixo vIPI;
};

class TII
{
public:
    kv::DecimalFixo vBC;
    kv::DecimalFixo vDespAdu;
    kv::DecimalFixo vII;
    kv::DecimalFixo vIOF;
};

// CST starts at pis01, just as TCOFINS starts at cof01.
class TPIS
{
public:
    TCSTPis CST = pis01;
    kv::DecimalFixo vBC;
    kv::DecimalFixo pPIS;
    kv::DecimalFixo vPIS;
    kv::DecimalFixo qBCProd;
    kv::DecimalFixo vAliqProd;
};

class TPISST
{
public:
    kv::DecimalFixo vBC;
    kv::DecimalFixo pPIS;
    kv::DecimalFixo qBCProd;
    kv::DecimalFixo vAliqProd;
    kv::DecimalFixo vPIS;
    TdfIndSomaPISST indSomaPISST = ispNenhum;
};

class TCOFINS
{
public:
    TCSTCofins CST = cof01;
    kv::DecimalFixo vBC;
    kv::DecimalFixo pCOFINS;
    kv::DecimalFixo vCOFINS;
    kv::DecimalFixo vAliqProd;
    kv::DecimalFixo qBCProd;
};

class TCOFINSST
{
public:
    kv::DecimalFixo vBC;
    kv::DecimalFixo pCOFINS;
    kv::DecimalFixo qBCProd;
    kv::DecimalFixo vAliqProd;
    kv::DecimalFixo vCOFINS;
    TdfIndSomaCOFINSST indSomaCOFINSST = iscNenhum;
};

// cMunFG, cMun and cPais are ints starting at 0; indIncentivo starts at iiSim and indISS at
// iiExigivel.
class TISSQN
{
public:
    kv::DecimalFixo vBC;
    kv::DecimalFixo vAliq;
    kv::DecimalFixo vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TdfISSQNcSitTrib cSitTrib = ISSQNcSitTribVazio;
    kv::DecimalFixo vDeducao;
    kv::DecimalFixo vOutro;
    kv::DecimalFixo vDescIncond;
    kv::DecimalFixo vDescCond;
    kv::DecimalFixo vISSRet;
    TdfIndISS indISS = iiExigivel;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TindIncentivo indIncentivo = iiSim;
};

class TICMSUFDest
{
public:
    kv::DecimalFixo vBCUFDest;
    kv::DecimalFixo vBCFCPUFDest;
    kv::DecimalFixo pFCPUFDest;
    kv::DecimalFixo pICMSUFDest;
    kv::DecimalFixo pICMSInter;
    kv::DecimalFixo pICMSInterPart;
    kv::DecimalFixo vFCPUFDest;
    kv::DecimalFixo vICMSUFDest;
    kv::DecimalFixo vICMSUFRemet;
};

// ---------------------------------------------------------------- tax-reform item groups

class TgIS
{
public:
    // Every number is a double starting at 0; CSTIS and cClassTribIS are texts, unlike the enum
    // CST of TIBSCBS.
    QString CSTIS;
    QString cClassTribIS;
    double vBCIS = 0;
    double pIS = 0;
    double adRemIS = 0;
    // The per-unit rate as the schema names it; read from received
    // documents and written back.
    double pISEspec = 0;
    QString uTrib;
    double qTrib = 0;
    double vIS = 0;
};

class TgDif
{
public:
    double pDif = 0;
    double vDif = 0;
};

class TgDevTrib
{
public:
    double pDevTrib = 0;
    double vDevTrib = 0;
};

class TgRed
{
public:
    double pRedAliq = 0;
    double pAliqEfet = 0;
};

// Same shape as TgIBSMun: a rate, the gDif, gDevTrib and gRed subgroups, then the value.
class TgIBSUF
{
public:
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};

class TgIBSMun
{
public:
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};

class TgALCZFMCBS
{
public:
    QString nProcSuframa;
    double pAliqEfetRegCBS = 0;
    TtpALCZFMCBS tpALCZFMCBS = alc0;
    double vTribRegCBS = 0;
};

// The TgIBSUF shape, with gALCZFMCBS placed in front.
class TgCBS
{
public:
    TgALCZFMCBS gALCZFMCBS;
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
};

// CSTReg uses the same enum as TIBSCBS::CST, while cClassTribReg stays a text.
class TgTribRegular
{
public:
    TCSTIBSCBS CSTReg = cstibsNenhum;
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};

class TgTribCompraGov
{
public:
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};

// Always holds its five subgroups as members; none of them is optional in memory.
class TgIBSCBS
{
public:
    double vBC = 0;
    double vIBS = 0;
    TgIBSUF gIBSUF;
    TgIBSMun gIBSMun;
    TgCBS gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};

class TgMonoPadrao
{
public:
    double qBCMono = 0;
    double adRemIBS = 0;
    double adRemCBS = 0;
    double vIBSMono = 0;
    double vCBSMono = 0;
};

class TgMonoReten
{
public:
    double qBCMonoReten = 0;
    double adRemIBSReten = 0;
    double vIBSMonoReten = 0;
    double adRemCBSReten = 0;
    double vCBSMonoReten = 0;
};

class TgMonoRet
{
public:
    double qBCMonoRet = 0;
    double adRemIBSRet = 0;
    double vIBSMonoRet = 0;
    double adRemCBSRet = 0;
    double vCBSMonoRet = 0;
};

class TgMonoDif
{
public:
    double pDifIBS = 0;
    double vIBSMonoDif = 0;
    double pDifCBS = 0;
    double vCBSMonoDif = 0;
};

class TgIBSCBSMono
{
public:
    TgMonoPadrao gMonoPadrao;
    TgMonoReten gMonoReten;
    TgMonoRet gMonoRet;
    TgMonoDif gMonoDif;
    double vTotIBSMonoItem = 0;
    double vTotCBSMonoItem = 0;
};

class TgTransfCred
{
public:
    double vCBS = 0;
    double vIBS = 0;
};

class TgAjusteCompet
{
public:
    // A month: written as year and month.
    QDateTime competApur;
    double vCBS = 0;
    double vIBS = 0;
};

// Used by the item and by the totals.
class TgEstornoCred
{
public:
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};

class TgIBSCBSCredPres
{
public:
    double pCredPres = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCredPresOper
{
public:
    double vBCCredPres = 0;
    TcCredPres cCredPres = cpNenhum;
    TgIBSCBSCredPres gIBSCredPres;
    TgIBSCBSCredPres gCBSCredPres;
};

// tpCredPresIBSZFM uses the same enum as TProd::tpCredPresIBSZFM, but the two fields are kept
// apart and are not linked.
class TCredPresIBSZFM
{
public:
    QDateTime competApur;
    TTpCredPresIBSZFM tpCredPresIBSZFM = tcpNenhum;
    double vCredPresIBSZFM = 0;
};

// Holds every group at once as members; only CST and the values that are filled tell which ones
// apply.
class TIBSCBS
{
public:
    TCSTIBSCBS CST = cstibsNenhum;
    QString cClassTrib;
    TIndicadorEx indDoacao = indExNenhum;
    TgIBSCBS gIBSCBS;
    TgIBSCBSMono gIBSCBSMono;
    TgTransfCred gTransfCred;
    TgAjusteCompet gAjusteCompet;
    TgEstornoCred gEstornoCred;
    TgCredPresOper gCredPresOper;
    TCredPresIBSZFM gCredPresIBSZFM;
};

// Each item owns one of every tax group, classic and reform alike; a tax absent from the note
// simply keeps its defaults.
class TImposto
{
public:
    kv::DecimalFixo vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    TgIS IS;
    TIBSCBS IBSCBS;
};

// ---------------------------------------------------------------- items

class TobsItem
{
public:
    QString xCampo;
    QString xTexto;
};

class TDFeReferenciado
{
public:
    QString chaveAcesso;
    int nItem = 0;
};

class TDetCollectionItem
{
public:
    TProd prod;
    TImposto imposto;
    // The two values of impostoDevol.
    kv::DecimalFixo pDevol;
    kv::DecimalFixo vIPIDevol;
    QString infAdProd;
    TobsItem obsCont;
    TobsItem obsFisco;
    kv::DecimalFixo vItem;
    TDFeReferenciado DFeReferenciado;
};
using TDetCollection = kv::ListaPropriaComAdd<TDetCollectionItem>;

// ---------------------------------------------------------------- totals

class TICMSTot
{
public:
    kv::DecimalFixo vBC;
    kv::DecimalFixo vICMS;
    kv::DecimalFixo vICMSDeson;
    kv::DecimalFixo vFCPUFDest;
    kv::DecimalFixo vICMSUFDest;
    kv::DecimalFixo vICMSUFRemet;
    kv::DecimalFixo vFCP;
    kv::DecimalFixo vBCST;
    kv::DecimalFixo vST;
    kv::DecimalFixo vFCPST;
    kv::DecimalFixo vFCPSTRet;
    kv::DecimalFixo vProd;
    kv::DecimalFixo vFrete;
    kv::DecimalFixo vSeg;
    kv::DecimalFixo vDesc;
    kv::DecimalFixo vII;
    kv::DecimalFixo vIPI;
    kv::DecimalFixo vIPIDevol;
    kv::DecimalFixo vPIS;
    kv::DecimalFixo vCOFINS;
    kv::DecimalFixo vOutro;
    kv::DecimalFixo vNF;
    kv::DecimalFixo vTotTrib;
    kv::DecimalFixo vICMSMono;
    kv::DecimalFixo vICMSMonoReten;
    kv::DecimalFixo vICMSMonoRet;
    kv::DecimalFixo qBCMono;
    kv::DecimalFixo qBCMonoReten;
    kv::DecimalFixo qBCMonoRet;
};

class TISSQNtot
{
public:
    kv::DecimalFixo vServ;
    kv::DecimalFixo vBC;
    kv::DecimalFixo vISS;
    kv::DecimalFixo vPIS;
    kv::DecimalFixo vCOFINS;
    QDateTime dCompet;
    kv::DecimalFixo vDeducao;
    kv::DecimalFixo vOutro;
    kv::DecimalFixo vDescIncond;
    kv::DecimalFixo vDescCond;
    kv::DecimalFixo vISSRet;
    TRegTribISSQN cRegTrib = rt1;
};

class TretTrib
{
public:
    kv::DecimalFixo vRetPIS;
    kv::DecimalFixo vRetCOFINS;
    kv::DecimalFixo vRetCSLL;
    kv::DecimalFixo vBCIRRF;
    kv::DecimalFixo vIRRF;
    kv::DecimalFixo vBCRetPrev;
    kv::DecimalFixo vRetPrev;
};

class TISTot
{
public:
    double vIS = 0;
};

class TgIBSUFTot
{
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSUF = 0;
};

class TgIBSMunTot
{
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSMun = 0;
};

class TgIBSTot
{
public:
    TgIBSUFTot gIBSUF;
    TgIBSMunTot gIBSMun;
    double vIBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCBSTot
{
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vCBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgMono
{
public:
    double vIBSMono = 0;
    double vCBSMono = 0;
    double vIBSMonoReten = 0;
    double vCBSMonoReten = 0;
    double vIBSMonoRet = 0;
    double vCBSMonoRet = 0;
};

class TIBSCBSTot
{
public:
    double vBCIBSCBS = 0;
    TgIBSTot gIBS;
    TgCBSTot gCBS;
    TgMono gMono;
    TgEstornoCred gEstornoCred;
};

// vNFTot is a double while ICMSTot.vNF uses the four-decimal type; they are independent fields.
class TTotal
{
public:
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    TISTot ISTot;
    TIBSCBSTot IBSCBSTot;
    double vNFTot = 0;
};

// ---------------------------------------------------------------- transport

class TTransporta
{
public:
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
};

class TretTransp
{
public:
    kv::DecimalFixo vServ;
    kv::DecimalFixo vBCRet;
    kv::DecimalFixo pICMSRet;
    kv::DecimalFixo vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

class TveicTransp
{
public:
    QString placa;
    QString UF;
    QString RNTC;
};

// Adds nothing to TveicTransp, so each trailer has placa, UF and RNTC like the main vehicle.
class TReboqueCollectionItem : public TveicTransp
{
};
using TReboqueCollection = kv::ListaPropria<TReboqueCollectionItem>;

class TLacresCollectionItem
{
public:
    QString nLacre;
};
using TLacresCollection = kv::ListaPropria<TLacresCollectionItem>;

// Owns its lacres list, which is destroyed with the volume.
class TVolCollectionItem
{
public:
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    kv::DecimalFixo pesoL;
    kv::DecimalFixo pesoB;
    TLacresCollection lacres;
};
using TVolCollection = kv::ListaPropriaComAdd<TVolCollectionItem>;

// vagao and balsa are plain texts kept beside the vehicle group and the trailer list.
class TTransp
{
public:
    TdfModalidadeFrete modFrete = mfContaEmitente;
    TTransporta transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection vol;
    TReboqueCollection reboque;
    QString vagao;
    QString balsa;
};

// ---------------------------------------------------------------- billing and payment

class TFat
{
public:
    QString nFat;
    kv::DecimalFixo vOrig;
    kv::DecimalFixo vDesc;
    kv::DecimalFixo vLiq;
};

class TDupCollectionItem
{
public:
    QString nDup;
    QDateTime dVenc;
    kv::DecimalFixo vDup;
};
using TDupCollection = kv::ListaPropriaComAdd<TDupCollectionItem>;

class TCobr
{
public:
    TFat fat;
    TDupCollection dup;
};

// tPag starts at fpDinheiro, while tBand and indPag start at their Nenhum members.
class TpagCollectionItem
{
public:
    TdfFormaPagamento tPag = fpDinheiro;
    QString xPag;
    kv::DecimalFixo vPag;
    TtpIntegra tpIntegra = tpiNenhum;
    QString CNPJ;
    // No card brand: converts to the empty code.
    TdfBandeiraCartao tBand = bcNenhum;
    QString cAut;
    // Not informed: converts to the empty code.
    TdfIndicadorPagamento indPag = ipNenhum;
    QDateTime dPag;
    QString CNPJPag;
    QString UFPag;
    QString CNPJReceb;
    QString idTermPag;
};

// Derives from the list itself, so the payments are its own items and vTroco sits beside them.
class TpagCollection : public kv::ListaPropria<TpagCollectionItem>
{
public:
    // The change given back, written once after the payments.
    kv::DecimalFixo vTroco;
};

class TinfIntermed
{
public:
    QString CNPJ;
    QString idCadIntTran;
};

// ---------------------------------------------------------------- additional information and the rest

class TobsContCollectionItem
{
public:
    QString xCampo;
    QString xTexto;
};
using TobsContCollection = kv::ListaPropriaComAdd<TobsContCollectionItem>;

// Has the fields of TobsContCollectionItem, but its list is a kv::ListaPropria, while obsCont uses
// kv::ListaPropriaComAdd.
class TobsFiscoCollectionItem : public TobsContCollectionItem
{
};
using TobsFiscoCollection = kv::ListaPropria<TobsFiscoCollectionItem>;

// indProc starts at iprSEFAZ and tpAto at tacNenhum.
class TprocRefCollectionItem
{
public:
    QString nProc;
    TdfIndicadorProcesso indProc = iprSEFAZ;
    TdfTipoAtoConcessorio tpAto = tacNenhum;
};
using TprocRefCollection = kv::ListaPropria<TprocRefCollectionItem>;

class TInfAdic
{
public:
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

class TExporta
{
public:
    // Written only before layout 3.10.
    QString UFEmbarq;
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;
};

class TCompra
{
public:
    QString xNEmp;
    QString xPed;
    QString xCont;
};

class TForDiaCollectionItem
{
public:
    int dia = 0;
    kv::DecimalFixo qtde;
};
using TForDiaCollection = kv::ListaPropria<TForDiaCollectionItem>;

class TDeducCollectionItem
{
public:
    QString xDed;
    kv::DecimalFixo vDed;
};
using TDeducCollection = kv::ListaPropria<TDeducCollectionItem>;

// The totals qTotMes, qTotAnt and qTotGer are double, while vFor, vTotDed and vLiqFor use the
// four-decimal type; forDia and deduc are owned lists.
class Tcana
{
public:
    QString safra;
    QString ref;
    TForDiaCollection forDia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    kv::DecimalFixo vFor;
    kv::DecimalFixo vTotDed;
    kv::DecimalFixo vLiqFor;
};

class TdefensivoCollectionItem
{
public:
    QString nReceituario;
    QString CPFRespTec;
};
using TdefensivoCollection = kv::ListaPropria<TdefensivoCollectionItem>;

class TguiaTransito
{
public:
    QString UFGuia;
    TtpGuia tpGuia = tgNenhum;
    QString serieGuia;
    QString nGuia;
};

class Tagropecuario
{
public:
    TdefensivoCollection defensivo;
    TguiaTransito guiaTransito;
};

// ---------------------------------------------------------------- root

class TNFe
{
public:
    // Sets only the country of the issuer and recipient addresses; retirada and entrega keep cPais
    // 0 and an empty xPais.
    TNFe();

    // Copying is deleted because the note owns lists of items; it is handled by reference, as the
    // query service does through NFe().
    TNFe(const TNFe &) = delete;
    TNFe &operator=(const TNFe &) = delete;

    TinfNFe infNFe;
    TIde ide;
    // The emit group; the plain name is a Qt keyword macro.
    TEmit emit_;
    TAvulsa avulsa;
    TDest dest;
    TRetirada retirada;
    TEntrega entrega;
    // Owned items, each holding one product with its taxes.
    TDetCollection det;
    TTotal total;
    TTransp transp;
    TCobr cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic infAdic;
    TExporta exporta;
    TCompra compra;
    Tcana cana;
    // The query service compares its DigestValue with the answer's digVal, ignoring case, when the
    // digest check is on.
    TSignature Signature;
    // The query service writes the authority's status and protocol here after an answer for this
    // note's key.
    TProcNFe procNFe;
    TautXMLCollection autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;
    Tagropecuario agropecuario;
    TinfPAA infPAA;
};

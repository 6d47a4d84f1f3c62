#pragma once
// The in-memory form of one freight document of any of the four kinds that
// share the CT-e layout: the CT-e (model 57), the CT-e OS (67), the GTV-e
// (64) and the simplified CT-e (57 with tpCTe 5 or 6). It holds data only:
// the writer reads it, the reader and the CT-e service fill it. Every group
// and list is there from construction to destruction, whatever the kind;
// the writer chooses the groups by ide.mod and ide.tpCTe. Conventions as in
// ParticipantesCTe.h.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/ListaPropria.h"
#include "dfe/core/TSignature.h"
#include "dfe/cte/ConteudoCTe.h"
#include "dfe/cte/ConversaoCTe.h"
#include "dfe/cte/ParticipantesCTe.h"
#include "dfe/cte/TProcCTe.h"
#include "dfe/cte/ValoresCTe.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TInfCTe
{
public:
    // "CTe" followed by the 44-digit access key.
    QString Id;
    // 2.0, 3.0 or 4.0.
    double versao = 0;
};

// ---------------------------------------------------------------- identification

// XML toma3 (toma03 in layout 2.00).
class TToma03
{
public:
    Ttoma toma{};
};

// XML toma4 (tomaTerceiro in the documents of other models than 57). A
// reader filling it copies its toma into toma3.toma too.
class TToma4
{
public:
    Ttoma toma{};
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderToma;
    QString email;
};

class TinfPercursoCollectionItem
{
public:
    QString UFPer;
};
using TinfPercursoCollection = kv::ListaPropria<TinfPercursoCollectionItem>;

class TrefDFeCollectionItem
{
public:
    QString refDFeAnt;
};
using TrefDFeCollection = kv::ListaPropria<TrefDFeCollectionItem>;

// Government purchase.
class TgCompraGovReduzido
{
public:
    TtpEnteGov tpEnteGov{};
    double pRedutor = 0;
    TtpOperGov tpOperGov{};
    TrefDFeCollection refDFeAnt;
};

class TIde
{
public:
    int cUF = 0;
    int cCT = 0;
    int CFOP = 0;
    QString natOp;
    // Written only by the layouts that have it.
    TforPag forPag{};
    // 57, 64 or 67.
    int mod = 0;
    int serie = 0;
    int nCT = 0;
    QDateTime dhEmi;
    TRURoTipoImpressao tpImp{};
    TRURoTipoEmissao tpEmis{};
    int cDV = 0;
    TRURoTipoAmbiente tpAmb{};
    TtpCTe tpCTe{};
    TRURoProcessoEmissao procEmi{};
    QString verProc;
    TIndicador indGlobalizado = indNao;
    // Key of the referenced CT-e.
    QString refCTE;
    int cMunEnv = 0;
    QString xMunEnv;
    QString UFEnv;
    TModal modal{};
    TtpServ tpServ{};
    int cMunIni = 0;
    QString xMunIni;
    QString UFIni;
    int cMunFim = 0;
    QString xMunFim;
    QString UFFim;
    Tretira retira{};
    QString xDetRetira;
    TindIEDest indIEToma{};
    // CT-e OS.
    QDateTime dhSaidaOrig;
    QDateTime dhChegadaDest;
    TToma03 toma3;
    TToma4 toma4;
    TinfPercursoCollection infPercurso;
    // Contingency entry and its reason.
    QDateTime dhCont;
    QString xJust;
    TgCompraGovReduzido gCompraGov;
};

// ---------------------------------------------------------------- complement

class TPassCollectionItem
{
public:
    QString xPass;
};
using TPassCollection = kv::ListaPropria<TPassCollectionItem>;

class TFluxo
{
public:
    QString xOrig;
    TPassCollection pass;
    QString xDest;
    QString xRota;
};

class TSemData
{
public:
    TtpPer tpPer{};
};

class TComData
{
public:
    // On, until or from the date.
    TtpPer tpPer{};
    QDateTime dProg;
};

class TNoPeriodo
{
public:
    TtpPer tpPer{};
    QDateTime dIni;
    QDateTime dFim;
};

class TSemHora
{
public:
    TtpHor tpHor{};
};

class TComHora
{
public:
    TtpHor tpHor{};
    QDateTime hProg;
};

class TNoInter
{
public:
    TtpHor tpHor{};
    QDateTime hIni;
    QDateTime hFim;
};

// TipoData says which date group is in use (tdSemData semData, tdNaData
// comData, tdNoPeriodo noPeriodo, tdNaoInformado none) and TipoHora the
// same of the time groups. A new delivery is at "no date set" and "no time
// set"; a reader sets both to "none" before it looks for the groups.
class TEntrega
{
public:
    TtpPer TipoData = tdSemData;
    TtpHor TipoHora = thSemHorario;
    TSemData semData;
    TComData comData;
    TNoPeriodo noPeriodo;
    TSemHora semHora;
    TComHora comHora;
    TNoInter noInter;
};

// xCampo is written as the attribute of that name. ObsCont and ObsFisco
// share the item class.
class TObsContCollectionItem
{
public:
    QString xCampo;
    QString xTexto;
};
using TObsContCollection = kv::ListaPropria<TObsContCollectionItem>;

class TCompl
{
public:
    QString xCaracAd;
    QString xCaracSer;
    QString xEmi;
    TFluxo fluxo;
    TEntrega Entrega;
    QString origCalc;
    QString destCalc;
    QString xObs;
    TObsContCollection ObsCont;
    TObsContCollection ObsFisco;
};

// ---------------------------------------------------------------- other groups of the root

// CNPJCPF is written as CNPJ or CPF by its length.
class TautXMLCollectionItem
{
public:
    QString CNPJCPF;
};
using TautXMLCollection = kv::ListaPropria<TautXMLCollectionItem>;

class TinfRespTec
{
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    int idCSRT = 0;
    QString hashCSRT;
};

class TinfCTeSupl
{
public:
    // The QR-code address, without CDATA markers.
    QString qrCodCTe;
};

// ---------------------------------------------------------------- root

class TCTe
{
public:
    TCTe();
    ~TCTe();

    TCTe(const TCTe &) = delete;
    TCTe &operator=(const TCTe &) = delete;

    TInfCTe infCte;
    TIde ide;
    // The compl group; the plain name is a C++ operator word (~).
    TCompl compl_;
    // The emit group; the plain name is a Qt keyword macro.
    TEmit emit_;
    // The taker of the CT-e OS and of the simplified CT-e.
    TToma toma;
    TRem rem;
    TExped exped;
    TReceb receb;
    TDest dest;
    TVPrest vPrest;
    TImp imp;
    TInfCTeNorm infCTeNorm;
    // The single complemented CT-e of the layouts before 4.00, and the list
    // of layout 4.00.
    TInfCteComp infCteComp;
    TInfCteCompCollection infCteCompLista;
    TInfCteAnu infCteAnu;
    TautXMLCollection autXML;
    TinfRespTec infRespTec;
    TinfCTeSupl infCTeSupl;
    // GTV-e origin and destination.
    TEnderEmit origem;
    TEnderEmit destino;
    TdetGTV detGTV;
    // The authorisation protocol of a processed document.
    TProcCTe protCTe;
    TSignature Signature;
    // The simplified CT-e's groups, apart from those of infCTeNorm.
    TInfCarga infCarga;
    TdetCollection det;
    TinfModal infModal;
    TCobr cobr;
    TInfCteSub infCteSub;
    Ttotal total;
    TpgtoVinc pgtoVinc;
};

} // namespace cte

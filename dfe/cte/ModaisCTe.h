#pragma once
// The modal groups: road (rodo, and rodoOS of the CT-e OS), air, water,
// rail, pipeline and multimodal, with vehicles, owners, drivers, seals and
// dangerous goods. The normal content and the simplified CT-e's infModal
// each own their own instances. Conventions as in ParticipantesCTe.h.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/ListaPropria.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace cte {

// A seal: lacRodo, lacUnidTransp, lacUnidCarga and a container's lacre.
class TLacreCollectionItem
{
public:
    QString nLacre;
};
using TLacreCollection = kv::ListaPropria<TLacreCollectionItem>;

// A dangerous good, of the air group and of the normal content.
class TPeriCollectionItem
{
public:
    QString nONU;
    QString xNomeAE;
    QString xClaRisco;
    QString grEmb;
    // Inside infTotAP in the air group.
    QString qTotProd;
    QString qVolTipo;
    QString pontoFulgor;
    QString qTotEmb;
    TuniAP uniAP{};
};
using TPeriCollection = kv::ListaPropria<TPeriCollectionItem>;

// ---------------------------------------------------------------- road

class TEmiOCC
{
public:
    QString CNPJ;
    QString cInt;
    QString IE;
    QString UF;
    QString fone;
};

// An order of collection.
class TOccCollectionItem
{
public:
    QString serie;
    int nOcc = 0;
    QDateTime dEmi;
    TEmiOCC emiOcc;
};
using TOccCollection = kv::ListaPropria<TOccCollectionItem>;

class TValePedCollectionItem
{
public:
    QString CNPJForn;
    QString nCompra;
    QString CNPJPg;
    kv::DecimalFixo vValePed;
};
using TValePedCollection = kv::ListaPropria<TValePedCollectionItem>;

// The owner of a third party's vehicle; tpProp has the codes "0" to "2".
class TProp
{
public:
    QString CNPJCPF;
    QString RNTRC;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp{};
};

// tpProp here has the codes "P" and "T", unlike TProp's.
class TVeicCollectionItem
{
public:
    QString cInt;
    QString RENAVAM;
    QString placa;
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    TtpPropVeic tpProp{};
    TtpVeic tpVeic{};
    TTipoRodado tpRod{};
    TTipoCarroceria tpCar{};
    QString UF;
    TProp prop;
};
using TVeicCollection = kv::ListaPropria<TVeicCollectionItem>;

// A driver.
class TMotoCollectionItem
{
public:
    QString xNome;
    QString CPF;
};
using TMotoCollection = kv::ListaPropria<TMotoCollectionItem>;

class TRodo
{
public:
    // "ISENTO" or digits.
    QString RNTRC;
    QDateTime dPrev;
    Tlota lota{};
    QString CIOT;
    TOccCollection occ;
    TValePedCollection valePed;
    TVeicCollection veic;
    TLacreCollection lacRodo;
    TMotoCollection moto;
};

class TPropOS
{
public:
    QString CNPJCPF;
    QString TAF;
    QString NroRegEstadual;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp{};
};

class TVeicOS
{
public:
    QString placa;
    QString RENAVAM;
    QString UF;
    TPropOS prop;
};

class TinfFretamento
{
public:
    TtpFretamento tpFretamento{};
    QDateTime dhViagem;
};

class TRodoOS
{
public:
    QString NroRegEstadual;
    QString TAF;
    TVeicOS veic;
    TinfFretamento infFretamento;
};

// ---------------------------------------------------------------- air

class TTarifa
{
public:
    QString CL;
    QString cTar;
    kv::DecimalFixo vTar;
};

class TpInfManuCollectionItem
{
public:
    TcInfManu cInfManu{};
};
using TpInfManuCollection = kv::ListaPropria<TpInfManuCollectionItem>;

class TNatCarga
{
public:
    QString xDime;
    TpInfManuCollection cInfManu;
    // Three characters.
    QString cIMP;
};

class TAereo
{
public:
    int nMinu = 0;
    QString nOCA;
    QDateTime dPrevAereo;
    QString xLAgEmi;
    QString IdT;
    TTarifa tarifa;
    TNatCarga natCarga;
    TPeriCollection peri;
};

// ---------------------------------------------------------------- water

class TBalsaCollectionItem
{
public:
    QString xBalsa;
};
using TBalsaCollection = kv::ListaPropria<TBalsaCollectionItem>;

class TInfNFAquavCollectionItem
{
public:
    QString serie;
    QString nDoc;
    double unidRat = 0;
};
using TInfNFAquavCollection = kv::ListaPropria<TInfNFAquavCollectionItem>;

class TInfNFeAquavCollectionItem
{
public:
    QString chave;
    double unidRat = 0;
};
using TInfNFeAquavCollection = kv::ListaPropria<TInfNFeAquavCollectionItem>;

// The documents in a container.
class TInfDocAquav
{
public:
    TInfNFAquavCollection infNF;
    TInfNFeAquavCollection infNFe;
};

// A container.
class TdetContCollectionItem
{
public:
    QString nCont;
    TLacreCollection lacre;
    TInfDocAquav infDoc;
};
using TdetContCollection = kv::ListaPropria<TdetContCollectionItem>;

class TAquav
{
public:
    kv::DecimalFixo vPrest;
    kv::DecimalFixo vAFRMM;
    QString nBooking;
    QString nCtrl;
    QString xNavio;
    TBalsaCollection balsa;
    QString nViag;
    Tdirec direc{};
    QString prtEmb;
    QString prtTrans;
    QString prtDest;
    TTipoNavegacao tpNav{};
    QString irin;
    TdetContCollection detCont;
};

// ---------------------------------------------------------------- rail

// respFat and ferrEmi share the railway codes "1" (origin) and "2"
// (destination).
class TTrafMut
{
public:
    TrespFat respFat{};
    TrespFat ferrEmi{};
    kv::DecimalFixo vFrete;
    QString chCTeFerroOrigem;
};

class TEnderFerro
{
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
};

// A railway involved in the transport.
class TFerroEnvCollectionItem
{
public:
    QString xNome;
    QString IE;
    QString CNPJ;
    QString cInt;
    TEnderFerro enderFerro;
};
using TFerroEnvCollection = kv::ListaPropria<TFerroEnvCollectionItem>;

// A wagon.
class TDetVagCollectionItem
{
public:
    int nVag = 0;
    kv::DecimalFixo cap;
    QString tpVag;
    kv::DecimalFixo pesoR;
    kv::DecimalFixo pesoBC;
};
using TDetVagCollection = kv::ListaPropria<TDetVagCollectionItem>;

class TFerrov
{
public:
    TtpTraf tpTraf{};
    TTrafMut trafMut;
    QString fluxo;
    QString idTrem;
    kv::DecimalFixo vFrete;
    TFerroEnvCollection ferroEnv;
    TDetVagCollection detVag;
};

// ---------------------------------------------------------------- pipeline and multimodal

class TDuto
{
public:
    // Four places held; the XML writes six.
    kv::DecimalFixo vTar;
    QDateTime dIni;
    QDateTime dFim;
    TclassDuto classDuto{};
    TtpContratacao tpContratacao{};
    QString codPontoEntrada;
    QString codPontoSaida;
    QString nContrato;
};

// In the XML xSeg and CNPJ lie in seg/infSeg, nApol and nAver in seg.
class TMultimodal
{
public:
    QString COTM;
    TindNegociavel indNegociavel{};
    QString xSeg;
    QString CNPJ;
    QString nApol;
    QString nAver;
};

} // namespace cte

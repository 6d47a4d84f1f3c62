#pragma once
// What a freight document carries: the normal content (infCTeNorm: cargo,
// documents, previous documents, insurance, modals, billing, substitution
// and the CT-e OS groups), the complement and annulment references, the
// GTV-e detail, the simplified CT-e's items, modal and totals, and the
// linked payments. Conventions as in ParticipantesCTe.h.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/ListaPropria.h"
#include "dfe/cte/ConversaoCTe.h"
#include "dfe/cte/ModaisCTe.h"
#include "dfe/cte/ValoresCTe.h"

#include <QDateTime>
#include <QString>

namespace cte {

// ---------------------------------------------------------------- cargo

class TInfQCollectionItem
{
public:
    // The cargo measurement unit (TUnidMed, codes "00" to "05"); a reader
    // stores the code's number as the ordinal.
    TUnidMed cUnid{};
    QString tpMed;
    kv::DecimalFixo qCarga;
};
using TInfQCollection = kv::ListaPropriaComAdd<TInfQCollectionItem>;

class TInfCarga
{
public:
    kv::DecimalFixo vCarga;
    QString proPred;
    QString xOutCat;
    TInfQCollection infQ;
    kv::DecimalFixo vCargaAverb;
};

// ---------------------------------------------------------------- documents carried

// qtdRat has three decimals in layout 4.00, two before.
class TinfUnidCargaCollectionItem
{
public:
    TUnidCarga tpUnidCarga{};
    QString idUnidCarga;
    TLacreCollection lacUnidCarga;
    double qtdRat = 0;
};
using TinfUnidCargaCollection = kv::ListaPropria<TinfUnidCargaCollectionItem>;

class TinfUnidTranspCollectionItem
{
public:
    TUnidTransp tpUnidTransp{};
    QString idUnidTransp;
    TLacreCollection lacUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
    double qtdRat = 0;
};
using TinfUnidTranspCollection = kv::ListaPropria<TinfUnidTranspCollectionItem>;

class TInfNFCollectionItem
{
public:
    QString nRoma;
    QString nPed;
    TpcteModeloNF mod{};
    QString serie;
    QString nDoc;
    QDateTime dEmi;
    kv::DecimalFixo vBC;
    kv::DecimalFixo vICMS;
    kv::DecimalFixo vBCST;
    kv::DecimalFixo vST;
    kv::DecimalFixo vProd;
    kv::DecimalFixo vNF;
    int nCFOP = 0;
    kv::DecimalFixo nPeso;
    QString PIN;
    QDateTime dPrev;
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfNFCollection = kv::ListaPropria<TInfNFCollectionItem>;

// Also the infNFe of the simplified CT-e's items.
class TInfNFeCollectionItem
{
public:
    QString chave;
    QString PIN;
    QDateTime dPrev;
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfNFeCollection = kv::ListaPropriaComAdd<TInfNFeCollectionItem>;

class TInfOutrosCollectionItem
{
public:
    TtpDocOutros tpDoc{};
    QString descOutros;
    QString nDoc;
    QDateTime dEmi;
    kv::DecimalFixo vDocFisc;
    QDateTime dPrev;
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfOutrosCollection = kv::ListaPropria<TInfOutrosCollectionItem>;

class TInfDCeCollectionItem
{
public:
    QString chave;
};
using TInfDCeCollection = kv::ListaPropria<TInfDCeCollectionItem>;

class TInfDoc
{
public:
    TInfNFCollection infNF;
    TInfNFeCollection infNFe;
    TInfOutrosCollection infOutros;
    TInfDCeCollection infDCe;
};

// ---------------------------------------------------------------- previous transport documents

class TIdDocAntPapCollectionItem
{
public:
    TtpDocAnt tpDoc{};
    QString serie;
    QString subser;
    QString nDoc;
    QDateTime dEmi;
};
using TIdDocAntPapCollection = kv::ListaPropria<TIdDocAntPapCollectionItem>;

// chave is the element of layout 2.00, chCTe that of the later ones.
class TIdDocAntEleCollectionItem
{
public:
    QString chave;
    QString chCTe;
};
using TIdDocAntEleCollection = kv::ListaPropria<TIdDocAntEleCollectionItem>;

class TIdDocAntCollectionItem
{
public:
    TIdDocAntPapCollection idDocAntPap;
    TIdDocAntEleCollection idDocAntEle;
};
using TIdDocAntCollection = kv::ListaPropria<TIdDocAntCollectionItem>;

class TEmiDocAntCollectionItem
{
public:
    QString CNPJCPF;
    QString IE;
    QString UF;
    QString xNome;
    TIdDocAntCollection idDocAnt;
};
using TEmiDocAntCollection = kv::ListaPropria<TEmiDocAntCollectionItem>;

class TDocAnt
{
public:
    TEmiDocAntCollection emiDocAnt;
};

// ---------------------------------------------------------------- insurance, new vehicles, billing

class TSegCollectionItem
{
public:
    TrespSeg respSeg{};
    QString xSeg;
    QString nApol;
    QString nAver;
    kv::DecimalFixo vCarga;
};
using TSegCollection = kv::ListaPropriaComAdd<TSegCollectionItem>;

class TVeicNovosCollectionItem
{
public:
    QString chassi;
    QString cCor;
    QString xCor;
    QString cMod;
    kv::DecimalFixo vUnit;
    kv::DecimalFixo vFrete;
};
using TVeicNovosCollection = kv::ListaPropria<TVeicNovosCollectionItem>;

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
using TDupCollection = kv::ListaPropria<TDupCollectionItem>;

class TCobr
{
public:
    TFat fat;
    TDupCollection dup;
};

// ---------------------------------------------------------------- substitution, globalised CT-e, multimodal link

class TRefNF
{
public:
    QString CNPJCPF;
    QString mod;
    int serie = 0;
    int subserie = 0;
    int nro = 0;
    kv::DecimalFixo valor;
    QDateTime dEmi;
};

class TTomaICMS
{
public:
    QString refNFe;
    TRefNF refNF;
    QString refCte;
};

class TTomaNaoICMS
{
public:
    QString refCteAnu;
};

class TInfCteSub
{
public:
    // Key of the substituted CT-e.
    QString chCte;
    QString refCteAnu;
    TTomaICMS tomaICMS;
    TTomaNaoICMS tomaNaoICMS;
    TIndicador indAlteraToma = indNao;
};

class TInfGlobalizado
{
public:
    QString xObs;
};

class TInfCTeMultimodalCollectionItem
{
public:
    QString chCTeMultimodal;
};
using TInfCTeMultimodalCollection = kv::ListaPropria<TInfCTeMultimodalCollectionItem>;

class TInfServVinc
{
public:
    TInfCTeMultimodalCollection infCTeMultimodal;
};

// ---------------------------------------------------------------- CT-e OS groups

class TInfServico
{
public:
    QString xDescServ;
    // XML infQ/qCarga.
    kv::DecimalFixo qCarga;
};

class TinfDocRefCollectionItem
{
public:
    QString nDoc;
    QString serie;
    QString subserie;
    QDateTime dEmi;
    kv::DecimalFixo vDoc;
    QString chBPe;
};
using TinfDocRefCollection = kv::ListaPropria<TinfDocRefCollectionItem>;

class TinfGTVeCompCollectionItem
{
public:
    TtpComp tpComp{};
    kv::DecimalFixo vComp;
    QString xComp;
};
using TinfGTVeCompCollection = kv::ListaPropria<TinfGTVeCompCollectionItem>;

// A GTV-e covered by the CT-e OS.
class TinfGTVeCollectionItem
{
public:
    // Key of the GTV-e.
    QString chCTe;
    TinfGTVeCompCollection Comp;
};
using TinfGTVeCollection = kv::ListaPropria<TinfGTVeCollectionItem>;

// ---------------------------------------------------------------- normal content

// The content of a normal CT-e and of a CT-e OS. The modal groups are
// those of infModal; the XML carries the one of ide.modal.
class TInfCTeNorm
{
public:
    TInfCarga infCarga;
    TInfDoc infDoc;
    TDocAnt docAnt;
    TSegCollection seg;
    TRodo rodo;
    TRodoOS rodoOS;
    TAereo aereo;
    TAquav aquav;
    TFerrov ferrov;
    TDuto duto;
    TMultimodal multimodal;
    TPeriCollection peri;
    TVeicNovosCollection veicNovos;
    TCobr cobr;
    TInfCteSub infCteSub;
    TInfGlobalizado infGlobalizado;
    TInfServVinc infServVinc;
    TInfServico infServico;
    TinfDocRefCollection infDocRef;
    // Key of the cancelled CT-e (CT-e OS).
    QString refCTeCanc;
    TinfGTVeCollection infGTVe;
};

// ---------------------------------------------------------------- complement and annulment

// The single infCteComp of the layouts before 4.00 (2.00 writes chCTe as
// chave).
class TInfCteComp
{
public:
    QString chCTe;
};

// Each infCteComp of layout 4.00.
class TInfCteCompCollectionItem
{
public:
    QString chCTe;
};
using TInfCteCompCollection = kv::ListaPropria<TInfCteCompCollectionItem>;

class TInfCteAnu
{
public:
    // Key of the annulled CT-e; the tag ends in "Cte".
    QString chCte;
    QDateTime dEmi;
};

// ---------------------------------------------------------------- GTV-e

// One kind of cash carried.
class TinfEspecieCollectionItem
{
public:
    TtpEspecie tpEspecie{};
    double vEspecie = 0;
    TtpNumerario tpNumerario{};
    // The foreign currency.
    QString xMoedaEstr;
};
using TinfEspecieCollection = kv::ListaPropria<TinfEspecieCollectionItem>;

class TinfVeiculoCollectionItem
{
public:
    QString placa;
    QString UF;
    QString RNTRC;
};
using TinfVeiculoCollection = kv::ListaPropria<TinfVeiculoCollectionItem>;

class TdetGTV
{
public:
    double qCarga = 0;
    TinfEspecieCollection infEspecie;
    TinfVeiculoCollection infVeiculo;
};

// ---------------------------------------------------------------- simplified CT-e

class TinfNFeTranspParcialCollectionItem
{
public:
    QString chNFe;
};
using TinfNFeTranspParcialCollection = kv::ListaPropria<TinfNFeTranspParcialCollectionItem>;

class TinfDocAntCollectionItem
{
public:
    // The tag ends in "CTe", unlike infCteAnu's chCte.
    QString chCTe;
    TtpPrest tpPrest{};
    TinfNFeTranspParcialCollection infNFeTranspParcial;
};
using TinfDocAntCollection = kv::ListaPropria<TinfDocAntCollectionItem>;

// An item of the simplified CT-e, written with the attribute nItem.
class TdetCollectionItem
{
public:
    int cMunIni = 0;
    QString xMunIni;
    int cMunFim = 0;
    QString xMunFim;
    kv::DecimalFixo vPrest;
    kv::DecimalFixo vRec;
    TCompCollection Comp;
    TInfNFeCollection infNFe;
    TinfDocAntCollection infDocAnt;
};
using TdetCollection = kv::ListaPropria<TdetCollectionItem>;

// The simplified CT-e's modal group (attribute versaoModal): its own road,
// air and water groups, apart from those of infCTeNorm.
class TinfModal
{
public:
    TRodo rodo;
    TAereo aereo;
    TAquav aquav;
};

// The XML total also carries imp.vTotDFe.
class Ttotal
{
public:
    kv::DecimalFixo vTPrest;
    kv::DecimalFixo vTRec;
};

// ---------------------------------------------------------------- linked payments

// nPag and idTransacao are written as attributes.
class TpgtoCollectionItem
{
public:
    QString tpMeioPgto;
    QString CNPJReceb;
    QString CNPJBasePSP;
    int nPag = 0;
    QString idTransacao;
};
using TpgtoCollection = kv::ListaPropria<TpgtoCollectionItem>;

class TpgtoVinc
{
public:
    TpgtoCollection pgto;
};

} // namespace cte

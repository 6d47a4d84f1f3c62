#pragma once
// Turns one TNFe into the XML of an NF-e (model 55) or NFC-e (model 65) of
// layouts 2.00 to 4.00. Every valued element goes through GerarCampo, so a
// broken field rule becomes an alert line in ListaDeAlertas and never stops
// the build. A build writes a few values back into the model (access key,
// Id, cDV, cNF, the homologation texts, "SEM GTIN", cEnq "999"): the NF-e
// component stores and prints those.
//
// Each group writer returns one detached element or nothing (an absent
// group), or, for a repeatable group, the elements in list order; the caller
// appends them in layout order.

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlWriter.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/VersoesNFe.h"

#include <QString>

#include <vector>

class TNFe;
class TDetCollectionItem;
class TenderEmit;
class TRetirada;
class TgIS;
class TIBSCBS;
class TgIBSCBS;
class TgIBSUF;
class TgIBSMun;
class TgCBS;
class TgDif;
class TgDevTrib;
class TgRed;
class TgTribRegular;
class TgTribCompraGov;
class TgALCZFMCBS;
class TgIBSCBSMono;
class TgMonoPadrao;
class TgMonoReten;
class TgMonoRet;
class TgMonoDif;
class TgTransfCred;
class TgAjusteCompet;
class TgEstornoCred;
class TgCredPresOper;
class TgIBSCBSCredPres;
class TCredPresIBSZFM;
class TDFeReferenciado;
class TIBSCBSTot;
class TgIBSTot;
class TgIBSUFTot;
class TgIBSMunTot;
class TgCBSTot;
class TgMono;

// When the Signature element is written.
enum TModoAssinatura {
    maSempre,            // always (an empty template when unsigned)
    maNunca,             // never
    maSomenteAssinada,   // only when digest, signature value and certificate are all filled
    maSomenteNaoAssinada // only when the three are all empty
};

class TNFeXmlWriterOptions : public TRURoXmlWriterOptions
{
public:
    // A street number of one or two digits is written with three ("007").
    bool PreencherNumeroLogradouro = false;
    // IPI is also written for the non-taxed situations.
    bool GerarIPINaoTributado = false;
    // Municipality code or name completed from the IBGE list.
    bool NormatizarMunicipios = false;
    TModoAssinatura ModoAssinatura = maSempre;
    // Folder of the IBGE list's cache file (used with NormatizarMunicipios).
    QString PathArquivoMunicipios;
    // State and SUFRAMA registrations checked by their rules.
    bool ConferirInscricoes = false;
    // The ISSQN service-list item checked against the list.
    bool ConferirListaServicos = false;
    // Billing fields required from layout 4.00.
    bool CamposFatObrigatorios = false;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = fgtNunca;
};

// The namespace of the NF-e documents, messages and events.
inline constexpr const char *NFeNamespace = "http://www.portalfiscal.inf.br/nfe";

class TNFeXmlWriter : public TRURoXmlWriter
{
public:
    // The model is read and partly rewritten by every build; not owned.
    explicit TNFeXmlWriter(TNFe *ANFe);
    ~TNFeXmlWriter() override;

    TNFe *NFe;
    // Layout-dependent formats, set at the start of every build: rates take
    // four decimals (length 1-7) from 3.10, two (1-5) before; unit values
    // ten decimals from 2.00, four before.
    bool PercentualQuatroDecimais = false;
    TRURoFormatoCampo FormatoPercentual = fcDecimal2;
    TRURoFormatoCampo FormatoValorUnitario = fcDecimal10;
    // The 44-digit access key of the last build.
    QString ChaveAcesso;
    // The technical responsible's CSRT identifier and code, set by the caller.
    int IdCSRT = 0;
    QString CSRT;
    // Set when an item wrote an IBSCBS group; decides the IBSCBSTot total.
    bool TemGrupoIBSCBS = false;

    TNFeXmlWriterOptions *Opcoes();
    TNFeXmlWriterOptions *GetOpcoes() { return Opcoes(); }

    // Builds the whole document; the caller judges it by the alert lines.
    // Raises the conversion error of a date that is no date, and, with
    // NormatizarMunicipios on, ERURoDFeException of a failed city lookup.
    bool GerarXml() override;

    // Frame
    TRURoXmlNodePtr GerarInfNFe();
    TRURoXmlNodePtr GerarInfNFeSupl();
    // Abroad (country neither 0 nor 1058): 9999999, "EXTERIOR", "EX".
    void AjustarMunicipioUF(int cMun, const QString &xMun, const QString &UF, int cPais, int &cMunOut,
                            QString &xMunOut, QString &UFOut);
    // The suffix of "ICMS" that names the group of a situation; left as
    // given for the situations without a group of their own.
    void SufixoGrupoICMS(TCSTIcms CST, QString &Sufixo) const;
    bool DeveForcarTag938() const;
    bool DeveForcarTag906() const;

    // Identification, parties and places
    TRURoXmlNodePtr GerarIde();
    std::vector<TRURoXmlNodePtr> GerarIdeNFref();
    TRURoXmlNodePtr GerarRefNFe(int Indice);
    TRURoXmlNodePtr GerarRefNF(int Indice);
    TRURoXmlNodePtr GerarRefNFP(int Indice);
    TRURoXmlNodePtr GerarRefCTe(int Indice);
    TRURoXmlNodePtr GerarRefECF(int Indice);
    TRURoXmlNodePtr GerarEmit();
    TRURoXmlNodePtr GerarEnderEmit();
    TRURoXmlNodePtr GerarAvulsa();
    TRURoXmlNodePtr GerarDest();
    // UF is the state written (empty when no enderDest was written).
    TRURoXmlNodePtr GerarEnderDest(QString &UF);
    TRURoXmlNodePtr GerarRetirada();
    TRURoXmlNodePtr GerarEntrega();
    std::vector<TRURoXmlNodePtr> GerarAutXML();
    TRURoXmlNodePtr GerarAgropecuario();
    std::vector<TRURoXmlNodePtr> GerarDefensivo();

    // Items and products
    std::vector<TRURoXmlNodePtr> GerarDet();
    TRURoXmlNodePtr GerarDetProd(int Item);
    TRURoXmlNodePtr GerarDetImposto(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdNVE(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdDI(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdDIadi(int Item, int DI);
    std::vector<TRURoXmlNodePtr> GerarDetProdDetExport(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdRastro(int Item);
    TRURoXmlNodePtr GerarDetProdVeicProd(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdMed(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdArma(int Item);
    TRURoXmlNodePtr GerarDetProdComb(int Item);
    TRURoXmlNodePtr GerarDetProdCombCIDE(int Item);
    TRURoXmlNodePtr GerarDetProdCombEncerrante(int Item);
    TRURoXmlNodePtr GerarDetProdCombICMS(int Item);
    TRURoXmlNodePtr GerarDetProdCombICMSInter(int Item);
    TRURoXmlNodePtr GerarDetProdCombICMSCons(int Item);
    std::vector<TRURoXmlNodePtr> GerarDetProdCombOrigComb(int Item);

    // Item taxes. GerarICMS always returns an ICMS element (empty for a
    // regime it does not know); the others return nothing when their group
    // is not to be written.
    TRURoXmlNodePtr GerarICMS(int Item);
    TRURoXmlNodePtr GerarIPI(int Item);
    TRURoXmlNodePtr GerarII(int Item);
    TRURoXmlNodePtr GerarPIS(int Item);
    TRURoXmlNodePtr GerarPISST(int Item);
    TRURoXmlNodePtr GerarCOFINS(int Item);
    TRURoXmlNodePtr GerarCOFINSST(int Item);
    TRURoXmlNodePtr GerarISSQN(int Item);
    TRURoXmlNodePtr GerarICMSUFDest(int Item);
    TRURoXmlNodePtr GerarImpostoDevol(int Item);
    TRURoXmlNodePtr GerarObsItem(int Item);
    TRURoXmlNodePtr GerarObsCont(int Item);
    TRURoXmlNodePtr GerarObsFisco(int Item);
    void GerarGCred(int Item, std::vector<TRURoXmlNodePtr> &Elementos);

    // Totals, billing and payment
    TRURoXmlNodePtr GerarTotal();
    TRURoXmlNodePtr GerarICMSTot();
    TRURoXmlNodePtr GerarISSQNtot();
    TRURoXmlNodePtr GerarRetTrib();
    TRURoXmlNodePtr GerarCobr();
    TRURoXmlNodePtr GerarCobrFat();
    std::vector<TRURoXmlNodePtr> GerarCobrDup();
    // From 4.00 one pag holding a detPag per payment; before, one pag per
    // payment.
    std::vector<TRURoXmlNodePtr> GerarPag();

    // Transport and the closing groups. transp is always written; the
    // others return nothing when their group carries nothing.
    TRURoXmlNodePtr GerarTransp();
    TRURoXmlNodePtr GerarTransporta();
    TRURoXmlNodePtr GerarRetTransp();
    TRURoXmlNodePtr GerarVeicTransp();
    std::vector<TRURoXmlNodePtr> GerarReboque();
    std::vector<TRURoXmlNodePtr> GerarVol();
    std::vector<TRURoXmlNodePtr> GerarLacres(int Volume);
    TRURoXmlNodePtr GerarInfIntermed();
    TRURoXmlNodePtr GerarInfAdic();
    // The observations and processes of infAdic (the item's own obsCont
    // and obsFisco are GerarObsCont and GerarObsFisco).
    std::vector<TRURoXmlNodePtr> GerarInfAdicObsCont();
    std::vector<TRURoXmlNodePtr> GerarInfAdicObsFisco();
    std::vector<TRURoXmlNodePtr> GerarProcRef();
    TRURoXmlNodePtr GerarExporta();
    TRURoXmlNodePtr GerarCompra();
    TRURoXmlNodePtr GerarCana();
    std::vector<TRURoXmlNodePtr> GerarForDia();
    std::vector<TRURoXmlNodePtr> GerarDeduc();
    // idCSRT and hashCSRT come from IdCSRT, CSRT and the access key.
    TRURoXmlNodePtr GerarInfRespTec();
    // Plain elements from procNFe, without field rules or alerts.
    TRURoXmlNodePtr GerarProtNFe();

    // Tax-reform groups. Each takes the group it writes and returns one
    // element or nothing.
    TRURoXmlNodePtr GerarGCompraGov();
    TRURoXmlNodePtr GerarGPagAntecipado();
    TRURoXmlNodePtr GerarIS(int Item);
    // Sets TemGrupoIBSCBS when it writes the group.
    TRURoXmlNodePtr GerarIBSCBS(int Item);
    TRURoXmlNodePtr GerarGIBSCBS(const TgIBSCBS &g);
    TRURoXmlNodePtr GerarGIBSUF(const TgIBSUF &g);
    TRURoXmlNodePtr GerarGIBSMun(const TgIBSMun &g);
    TRURoXmlNodePtr GerarGCBS(const TgCBS &g);
    TRURoXmlNodePtr GerarGDif(const TgDif &g);
    TRURoXmlNodePtr GerarGDevTrib(const TgDevTrib &g);
    TRURoXmlNodePtr GerarGRed(const TgRed &g);
    TRURoXmlNodePtr GerarGTribRegular(const TgTribRegular &g);
    TRURoXmlNodePtr GerarGTribCompraGov(const TgTribCompraGov &g);
    TRURoXmlNodePtr GerarGALCZFMCBS(const TgALCZFMCBS &g);
    TRURoXmlNodePtr GerarGIBSCBSMono(const TgIBSCBSMono &g);
    TRURoXmlNodePtr GerarGMonoPadrao(const TgMonoPadrao &g);
    TRURoXmlNodePtr GerarGMonoReten(const TgMonoReten &g);
    TRURoXmlNodePtr GerarGMonoRet(const TgMonoRet &g);
    TRURoXmlNodePtr GerarGMonoDif(const TgMonoDif &g);
    TRURoXmlNodePtr GerarGTransfCred(const TgTransfCred &g);
    TRURoXmlNodePtr GerarGAjusteCompet(const TgAjusteCompet &g);
    TRURoXmlNodePtr GerarGEstornoCred(const TgEstornoCred &g);
    TRURoXmlNodePtr GerarGCredPresOper(const TgCredPresOper &g);
    TRURoXmlNodePtr GerarGCredPres(const TgIBSCBSCredPres &g, const QString &Elemento);
    TRURoXmlNodePtr GerarGCredPresIBSZFM(const TCredPresIBSZFM &g);
    TRURoXmlNodePtr GerarDFeReferenciado(int Item);
    TRURoXmlNodePtr GerarISTot();
    TRURoXmlNodePtr GerarIBSCBSTot();
    TRURoXmlNodePtr GerarGIBSTot(const TgIBSTot &g);
    TRURoXmlNodePtr GerarGIBSUFTot(const TgIBSUFTot &g);
    TRURoXmlNodePtr GerarGIBSMunTot(const TgIBSMunTot &g);
    TRURoXmlNodePtr GerarGCBSTot(const TgCBSTot &g);
    TRURoXmlNodePtr GerarGMonoTot(const TgMono &g);
    TRURoXmlNodePtr GerarGEstornoCredTot(const TgEstornoCred &g);

protected:
    std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() override;

private:
    // Layout tests on infNFe.versao ("from 3.10" is VersaoMinima(3.10)).
    bool VersaoMinima(double Versao) const;
    // A money value for GerarCampo.
    static QVariant Valor(kv::DecimalFixo Valor);
    // A rate in the document's rate format (length 1-7 or 1-5).
    TRURoXmlNodePtr GerarTaxa(const QString &ID, const QString &TAG, int Ocorrencias, const QVariant &Valor,
                              const QString &Descricao);
    // The date-time with the offset of the issuer's state (25 characters).
    QString DataHoraComFuso(const QDateTime &Momento) const;
    TDetCollectionItem &ItemDet(int Item) const;
    void GerarCamposICMSNormal(TRURoXmlNode *Grupo, int Item);
    void GerarCamposICMSMonofasico(TRURoXmlNode *Grupo, int Item);
    void GerarCamposICMSSimples(TRURoXmlNode *Grupo, int Item);
    TRURoXmlNodePtr GerarLocal(const TRetirada &Local, const QString &Elemento, QChar Letra, bool Entrega);
    void AnexarAlertaOcorrencias(const QString &ID, const QString &TAG, const QString &Descricao, int Maximo);
};

namespace kv {

// The message of a GTIN that is not valid (only digits; 8, 12, 13 or 14 of
// them; the GS1 check digit), empty for a valid one.
QString ErroGTIN(const QString &gtin);

} // namespace kv

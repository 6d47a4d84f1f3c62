#pragma once
// Turns one TCTe into the XML of the national CT-e layout, versions 2.00,
// 3.00 and 4.00, for the four documents of that layout: the CT-e (model 57),
// the GTV-e (64), the CT-e OS (67) and the simplified CT-e (57 with tpCTe 5
// or 6). Every valued element goes through GerarCampo, so a broken field
// rule becomes an alert line and never stops the build: the caller always
// gets a document and decides what to do with the alerts.
//
// A build writes back into the model the key's parts (infCte.Id, ide.cDV,
// ide.cCT), the signature's URI and, for a taker whose country is 0, the
// country 1058.
//
// Each group writer returns one detached element, or nothing when the group
// has nothing to write; a repeatable group returns its elements in list
// order. The frame appends them in layout order.

#include "dfe/core/TRURoXmlWriter.h"
#include "dfe/cte/ConteudoCTe.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace cte {

class TCTe;
class TEndereco;
class TEnderEmit;
class TObsContCollectionItem;

// A fixed-point amount as GerarCampo takes it.
inline QVariant cxDecimal(const kv::DecimalFixo &v)
{
    return QVariant::fromValue(v);
}

// When the Signature element is written.
enum TGeracaoAssinatura {
    gaSempre,       // always (an empty template when unsigned)
    gaNunca,        // never
    gaSeAssinado,   // when digest, signature value and certificate are all filled
    gaSeNaoAssinado // when the three are all empty
};

class TCTeXmlWriterOptions : public TRURoXmlWriterOptions
{
public:
    // A street number of one or two digits is written with three ("007").
    bool PreencherNro = false;
    // Municipality codes and names completed from the city list.
    bool NormatizarMunicipios = false;
    QString PathArquivoMunicipios;
    TGeracaoAssinatura GeracaoAssinatura = gaSeAssinado;
    // State and SUFRAMA registrations checked by their rules.
    bool ConferirInscricoes = false;
};

class TCTeXmlWriter : public TRURoXmlWriter
{
public:
    // The model is read and partly rewritten by every build; not owned.
    explicit TCTeXmlWriter(TCTe *ACTe);
    ~TCTeXmlWriter() override;

    TCTe *CTe;
    // Layout and document of the last build.
    TVersaoCTe VersaoDF = ve200;
    TModeloCTe ModeloDF = moCTe;
    // The technical responsible's CSRT identifier and code, set by the caller.
    int IdCSRT = 0;
    QString CSRT;
    // The 44-digit access key of the last build.
    QString ChaveAcesso;

    TCTeXmlWriterOptions *Opcoes();
    TCTeXmlWriterOptions *GetOpcoes() { return Opcoes(); }

    // Builds the whole document. Raises only what the XML layer raises (a
    // date that is no date; with NormatizarMunicipios, a city list that
    // cannot be read).
    bool GerarXml() override;

    // ---- frame
    TRURoXmlNodePtr GerarInfCTe();
    TRURoXmlNodePtr GerarInfCTeSupl();
    TRURoXmlNodePtr GerarProtCTe();

    // ---- shared helpers
    // Abroad (country other than 1058): 9999999, "EXTERIOR", "EX"; with
    // NormatizarMunicipios, a missing code or name taken from the city list.
    void AjustarMunicipio(int cMun, const QString &xMun, const QString &UF, int cPais, int &cMunOut,
                          QString &xMunOut, QString &UFOut);
    TRURoXmlNodePtr GerarIE(const QString &IE, const QString &UF);
    TRURoXmlNodePtr GerarEndereco(const QString &Tag, const TEndereco &Endereco);

    // ---- identification, issuer and taker
    TRURoXmlNodePtr GerarIde();
    TRURoXmlNodePtr GerarToma3();
    TRURoXmlNodePtr GerarToma4();
    std::vector<TRURoXmlNodePtr> GerarInfPercurso();
    TRURoXmlNodePtr GerarGCompraGov();
    TRURoXmlNodePtr GerarEmit();
    TRURoXmlNodePtr GerarEnderEmit();
    TRURoXmlNodePtr GerarToma();

    // ---- the groups written by their own files; a writer whose group is not
    // built yet writes nothing.
    TRURoXmlNodePtr GerarCompl();
    TRURoXmlNodePtr GerarFluxo();
    std::vector<TRURoXmlNodePtr> GerarPass();
    TRURoXmlNodePtr GerarEntrega();
    std::vector<TRURoXmlNodePtr> GerarObsCont();
    std::vector<TRURoXmlNodePtr> GerarObsFisco();
    TRURoXmlNodePtr GerarRem();
    TRURoXmlNodePtr GerarExped();
    TRURoXmlNodePtr GerarReceb();
    TRURoXmlNodePtr GerarDest();
    TRURoXmlNodePtr GerarOrigem();
    TRURoXmlNodePtr GerarDestino();
    TRURoXmlNodePtr GerarDetGTV();
    TRURoXmlNodePtr GerarVPrest();
    // One Comp per component with a name and a value; the others are skipped.
    std::vector<TRURoXmlNodePtr> GerarComp(const TCompCollection &Lista);
    TRURoXmlNodePtr GerarImp();
    TRURoXmlNodePtr GerarICMS();
    TRURoXmlNodePtr GerarCST00();
    TRURoXmlNodePtr GerarCST20();
    TRURoXmlNodePtr GerarCST45();
    TRURoXmlNodePtr GerarCST60();
    TRURoXmlNodePtr GerarCST90();
    TRURoXmlNodePtr GerarICMSOutraUF();
    TRURoXmlNodePtr GerarICMSSN();
    TRURoXmlNodePtr GerarICMSUFFim();
    TRURoXmlNodePtr GerarInfTribFed();
    // The CT-e OS taker is a company or abroad, on a service of type 6 or 8.
    bool INSSObrigatorio() const;
    // The tax-reform group: nothing without a CST and a classification.
    TRURoXmlNodePtr GerarIBSCBS(const TIBSCBS &IBSCBS);
    TRURoXmlNodePtr GerarGIBSCBS(const TgIBSCBS &g);
    TRURoXmlNodePtr GerarGIBSUF(const TgIBSUFValores &g);
    TRURoXmlNodePtr GerarGIBSMun(const TgIBSMunValores &g);
    TRURoXmlNodePtr GerarGCBS(const TgCBSValores &g);
    TRURoXmlNodePtr GerarGDif(const TgDif &g);
    TRURoXmlNodePtr GerarGDevTrib(const TgDevTrib &g);
    TRURoXmlNodePtr GerarGRed(const TgRed &g);
    TRURoXmlNodePtr GerarGTribRegular(const TgTribRegular &g);
    TRURoXmlNodePtr GerarGTribCompraGov(const TgTribCompraGov &g);
    TRURoXmlNodePtr GerarGEstornoCred(const TgEstornoCred &g);
    TRURoXmlNodePtr GerarGALCZFMCBS(const TgALCZFMCBS &g);
    TRURoXmlNodePtr GerarPgtoVinc();
    TRURoXmlNodePtr GerarInfCTeNorm();
    TRURoXmlNodePtr GerarInfDoc();
    std::vector<TRURoXmlNodePtr> GerarInfNF(const TInfNFCollection &Lista);
    // The key goes under chNFe in the simplified CT-e, under chave otherwise.
    std::vector<TRURoXmlNodePtr> GerarInfNFe(const TInfNFeCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfOutros(const TInfOutrosCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfDCe(const TInfDCeCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfUnidCarga(const TinfUnidCargaCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfUnidTransp(const TinfUnidTranspCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarLacUnidCarga(const TLacreCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarLacUnidTransp(const TLacreCollection &Lista);
    // The rated quantity has three decimals from layout 4.00, two before.
    TRURoFormatoCampo TipoQtdRat() const;
    TRURoXmlNodePtr GerarDocAnt();
    std::vector<TRURoXmlNodePtr> GerarEmiDocAnt(const TEmiDocAntCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarIdDocAnt(const TIdDocAntCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarIdDocAntPap(const TIdDocAntPapCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarIdDocAntEle(const TIdDocAntEleCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfGTVe();
    // Every component, and an alert for a GTV-e without one.
    std::vector<TRURoXmlNodePtr> GerarInfGTVeComp(const TinfGTVeCompCollection &Lista);
    TRURoXmlNodePtr GerarInfCteComp();
    std::vector<TRURoXmlNodePtr> GerarInfCteCompLista();
    TRURoXmlNodePtr GerarInfCteAnu();
    // The simplified CT-e's cargo (TCTe.infCarga).
    TRURoXmlNodePtr GerarInfCarga();
    std::vector<TRURoXmlNodePtr> GerarDet();
    TRURoXmlNodePtr GerarInfModal();
    // The simplified CT-e's own group, the normal content's otherwise.
    TRURoXmlNodePtr GerarCobr();
    TRURoXmlNodePtr GerarFat(const TFat &Fat);
    std::vector<TRURoXmlNodePtr> GerarDup(const TDupCollection &Lista);
    TRURoXmlNodePtr GerarInfCteSub();
    TRURoXmlNodePtr GerarTomaICMS(const TTomaICMS &Toma);
    TRURoXmlNodePtr GerarRefNF(const TRefNF &Ref);
    TRURoXmlNodePtr GerarTomaNaoICMS(const TTomaNaoICMS &Toma);
    std::vector<TRURoXmlNodePtr> GerarPgto();
    TRURoXmlNodePtr GerarTotal();
    std::vector<TRURoXmlNodePtr> GerarAutXML();
    TRURoXmlNodePtr GerarInfRespTec();

    // ---- modal group and road transport
    TRURoXmlNodePtr GerarInfModalCTeSimp();
    TRURoXmlNodePtr GerarRodo(const TRodo &Rodo);
    std::vector<TRURoXmlNodePtr> GerarOcc(const TOccCollection &Lista);
    TRURoXmlNodePtr GerarEmiOcc(const TEmiOCC &Emi);
    std::vector<TRURoXmlNodePtr> GerarValePed(const TValePedCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarVeic(const TVeicCollection &Lista);
    TRURoXmlNodePtr GerarProp(const TProp &Prop);
    std::vector<TRURoXmlNodePtr> GerarLacRodo(const TLacreCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarMoto(const TMotoCollection &Lista);
    TRURoXmlNodePtr GerarRodoOS();
    TRURoXmlNodePtr GerarVeicOS();
    TRURoXmlNodePtr GerarPropOS();
    TRURoXmlNodePtr GerarInfFretamento();
    // ---- air, water, rail, pipeline and multimodal transport
    TRURoXmlNodePtr GerarAereo(const TAereo &Aereo);
    TRURoXmlNodePtr GerarAquav(const TAquav &Aquav);
    TRURoXmlNodePtr GerarFerrov();
    TRURoXmlNodePtr GerarDuto();
    TRURoXmlNodePtr GerarMultimodal();
    TRURoXmlNodePtr GerarNatCarga(const TNatCarga &Nat);
    TRURoXmlNodePtr GerarTarifa(const TTarifa &Tarifa);
    std::vector<TRURoXmlNodePtr> GerarBalsa(const TBalsaCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarDetCont(const TdetContCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarLacre(const TLacreCollection &Lista);
    // Nothing for a container without documents.
    TRURoXmlNodePtr GerarInfDocAquav(const TInfDocAquav &Doc);
    std::vector<TRURoXmlNodePtr> GerarInfNFAquav(const TInfNFAquavCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfNFeAquav(const TInfNFeAquavCollection &Lista);
    TRURoXmlNodePtr GerarTrafMut();
    // Railways with neither CNPJ nor name are skipped.
    std::vector<TRURoXmlNodePtr> GerarFerroEnv();
    TRURoXmlNodePtr GerarEnderFerro(const TEnderFerro &Ender);
    std::vector<TRURoXmlNodePtr> GerarDetVag();
    TRURoXmlNodePtr GerarSegMultimodal();
    TRURoXmlNodePtr GerarInfSeg();

    // ---- normal content
    TRURoXmlNodePtr GerarInfServico();
    TRURoXmlNodePtr GerarInfQServico();
    std::vector<TRURoXmlNodePtr> GerarInfDocRef();
    std::vector<TRURoXmlNodePtr> GerarSeg();
    // Dangerous goods of the list given: infCTeNorm's in layout 2.00, the
    // air group's from 3.00.
    std::vector<TRURoXmlNodePtr> GerarPeri(const TPeriCollection &Lista);
    TRURoXmlNodePtr GerarInfTotAP(const TPeriCollectionItem &Peri);
    std::vector<TRURoXmlNodePtr> GerarVeicNovos();
    TRURoXmlNodePtr GerarInfGlobalizado();
    TRURoXmlNodePtr GerarInfServVinc();
    std::vector<TRURoXmlNodePtr> GerarInfCTeMultimodal();

    // ---- cargo and detail groups
    // Always an element, even when every value is empty.
    TRURoXmlNodePtr GerarInfCarga(const TInfCarga &Carga);
    std::vector<TRURoXmlNodePtr> GerarInfQ(const TInfCarga &Carga);
    std::vector<TRURoXmlNodePtr> GerarInfDocAnt(const TinfDocAntCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfNFeTranspParcial(const TinfNFeTranspParcialCollection &Lista);
    std::vector<TRURoXmlNodePtr> GerarInfEspecie();
    std::vector<TRURoXmlNodePtr> GerarInfVeiculo();

    // "yyyy-mm-ddThh:nn:ss" and the offset of the issuer's state (ide.cUF) at
    // that moment; empty for no date.
    QString DataHoraComFuso(const QDateTime &Momento) const;
    // The invalid-content and too-many alerts of the group writers.
    void AlertaConteudoInvalido(const QString &ID, const QString &TAG, const QString &Descricao);
    // The limit as the layout writes it ("10", "02", "990").
    void AlertaOcorrencias(const QString &ID, const QString &TAG, const QString &Descricao, const QString &Limite);

protected:
    std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() override;
    // The layout's value rules (PadroesCamposCTe.h): a written text its
    // element's type refuses (a sign, a zero below the least value, a code
    // outside the list, a pattern) is alerted as invalid content.
    void ConferirTexto(const QString &ID, const QString &TAG, const QString &Descricao, const QString &Texto) override;

private:
    // One element Tag per item of the list, filled by Preencher, in list
    // order; a list above Maximo items is written whole with one alert.
    template <class Lista, class Preencher>
    std::vector<TRURoXmlNodePtr> gerarLista(const Lista &lista, const QString &Tag, int Maximo, const QString &ID,
                                            const QString &Descricao, Preencher preencher)
    {
        std::vector<TRURoXmlNodePtr> nos;
        for (const auto &item : lista) {
            TRURoXmlNodePtr no = CreateElement(Tag);
            preencher(*no, item);
            nos.push_back(std::move(no));
        }
        if (lista.Count() > Maximo)
            AlertaOcorrencias(ID, Tag, Descricao, QString::number(Maximo));
        return nos;
    }
    // Whether the kind of service is one the document being written allows.
    bool servicoDoModelo(TtpServ servico) const;
    // "ISENTO" as it stands, any other registration as its eight digits.
    TRURoXmlNodePtr gerarRNTRC(const QString &ID, const QString &RNTRC);
    // The alert of a key that, from its first pair of digits on, is not
    // empty and fails its check.
    void conferirChave(const QString &ID, const QString &TAG, const QString &Chave, const QString &Descricao);
    // A 44-digit key under ID and TAG, taken from its first pair of digits
    // on; a key that fails its check is alerted and written all the same.
    TRURoXmlNodePtr gerarChaveReferenciada(const QString &ID, const QString &TAG, const QString &Chave);
    // The written fields the layout's value rules refuse, alerted at the end
    // of the build unless the writer's own rules alerted them already.
    struct CampoForaDoPadrao
    {
        QString ID;
        QString TAG;
        QString Descricao;
    };
    std::vector<CampoForaDoPadrao> m_foraDoPadrao;
    void alertarForaDoPadrao();
    // The field IDs of the two takers' groups.
    struct IdsTomador
    {
        const char *cnpj;
        const char *cpf;
        const char *xNome;
        const char *xFant;
        const char *fone;
        const char *email;
    };
    // What the takers and the parties share after their code fields: CNPJ
    // or CPF (zeros abroad), IE, names, telephone, SUFRAMA registration,
    // address under TagEndereco and e-mail. An empty xFant or ISUF writes
    // nothing.
    void gerarTomador(TRURoXmlNode &e, const QString &CNPJCPF, const QString &IE, const QString &xNome,
                      const QString &xFant, const QString &fone, const TEndereco &ender, const QString &email,
                      const IdsTomador &ids, const QString &TagEndereco = QStringLiteral("enderToma"),
                      const QString &ISUF = {});
    // rem, exped, receb and dest: nothing without number and name; the
    // homologation name by layout; country 0 stored as 1058.
    TRURoXmlNodePtr gerarParte(const QString &Tag, const QString &CNPJCPF, const QString &IE, const QString &xNome,
                               const QString &xFant, const QString &fone, TEndereco &ender, const QString &email,
                               const QString &TagEndereco, const QString &ISUF);
    // origem and destino of the GTV-e: nothing without a street.
    TRURoXmlNodePtr gerarEnderecoGTVe(const QString &Tag, const TEnderEmit &Ender);
    // What gIBSUF, gIBSMun and gCBS share: the rate, the deferral, returned
    // and reduction sub-groups when they hold something; the caller adds
    // the value.
    TRURoXmlNodePtr gerarAliquotaIBSCBS(const QString &Tag, const QString &TagAliquota, const QString &ID,
                                        const QString &Descricao, double Aliquota, const TgDif &Dif,
                                        const TgDevTrib &DevTrib, const TgRed &Red);
    // ObsCont and ObsFisco: xCampo as an attribute checked by hand, xTexto.
    std::vector<TRURoXmlNodePtr> gerarObservacoes(const kv::ListaPropria<TObsContCollectionItem> &Lista, const QString &Tag,
                                                  const QString &Descricao);
    // With ConferirInscricoes, the alert of a SUFRAMA registration that is
    // filled and fails its check.
    void conferirSuframa(const QString &ID, const QString &TAG, const QString &Valor);
    // vICMSDeson and cBenef of an ICMS group, both only for a relief above 0.
    void gerarDesoneracao(TRURoXmlNode &e, double vICMSDeson, const QString &cBenef);
    // The street, number, district, municipality, CEP and state that every
    // address group starts with; the municipality already adjusted. The
    // railway's address may leave number and district out.
    void gerarLogradouro(TRURoXmlNode &e, const QString &xLgr, const QString &nro, const QString &xCpl,
                         const QString &xBairro, int cMun, const QString &xMun, int CEP, const QString &UF,
                         bool NumeroEBairroOpcionais = false);
};

} // namespace cte

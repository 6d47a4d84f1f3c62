/*
 * Builds the import invoice's data module and handles its dataset events. The constructor gives
 * each query its SQL, cached updates and an update object defined from a space-separated column
 * list and key list. It labels the fields that messages name and adds calculated fields, then
 * routes every event to a member handler. Scrolling the header reopens its dependants from the
 * header's current values. A new header keeps nfcod 0 until posting takes a key from the sequence,
 * so anything that copies nfcod, such as CriarRegistroNFe, has to run after that post.
 */
#include "purchasing/import/TDMImportacao.h"

#include "core/ComponentesDiversos.h"
#include "core/Decodificadores.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace dmimportacao {

// Splits on single spaces and drops empty pieces, so a doubled or trailing space adds no blank
// column; "nfcod nfnum" gives two names.
QStringList colunas(const char *lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each list holds the columns its table's update object is defined over. The key columns are
// passed to prepara as a separate list.
const char *const kColunasNF =
    "nfcadusuparcod nfcadhorario nfaltusuparcod nfalthorario nfcod nfempparcod nfparcod nfnum nfserie nfsta "
    "nfdtemi nfdtsai nfhrsai nfopnfcod nfespecie nftipoemissao nfmodelo nfvl nfvlpro nfbcicms nfvlicms "
    "nfbcicmsst nfvlicmsst nfvlfrete nfvlseguro nfvldesc nfvloutrasdesp nfvlipi nfvlisento nfvloutros "
    "nftipofrete nfpesobruto nfpesoliq nfvol nfnumvol nfpvcod nfplpgcod nftccod nfrcaparcod nfsupparcod "
    "nfrcaauxparcod nfcarcod nfcarcodorig nfordcar nftranspcod nfveicod nfmotparcod nfconhecfretecod nfpccod "
    "nfdevolnum nfdevolserie nfmotivdevolnfcod nfdevolnfcod nfespecievolume nfnumeracaovolume nfarquivoxml";

const char *const kColunasNFE =
    "nfecadusuparcod nfecadhorario nfealtusuparcod nfealthorario nfenfempparcod nfenfparcod nfenfnum "
    "nfenfserie nfenfcod nfechave nfe_xml_id nfe_infprot_id nfe_infprot_nprot nfe_infprot_dhrecbto "
    "nfe_infprot_msg nfe_infprot_tpamb nfe_infprot_veraplic nfe_infprot_digval nfe_infprot_cstat "
    "nfe_infprot_recibo nfe_infcanc_dhrecbto nfe_infcanc_nprot nfe_infcanc_msg nfe_infinut_dhrecbto "
    "nfe_infinut_nprot nfe_infinut_msg nfe_infdeneg_dhrecbto nfe_infdeneg_nprot nfe_infdeneg_msg nfe_dpec_id "
    "nfe_dpec_veraplic nfe_dpec_xmotivo nfe_dpec_nregdpec nfe_dpec_xml_procdpec nfe_danfe nfechave_dpec "
    "nfe_xml_id_dpec nfechave_fsda nfe_xml_id_fsda";

const char *const kColunasNFI =
    "nficadusuparcod nficadhorario nfialtusuparcod nfialthorario nfinfempparcod nfinfparcod nfinfnum "
    "nfinfserie nfinfcod nfiseq nfiprocod nfiuvecod nfiuvedes nfiuveun nfiuvemult nfiqtde nfivltabunit "
    "nfivlunit nfivl nfivlfrete nfivldesc nfivldespnrat nficustocompra nficustoreal nfivlvensug nfiforparcod "
    "nficfopcod nficstcod nficsosncod nfialiqcredsn nfivlcredicmssn nfibcicms nfivlpautaicms nfipercredbcicms "
    "nfialiqicms nfivlicms nfibcicmsst nfivlpautaicmsst nfipercredbcicmsst nfialiqicmsst nfivlicmsst "
    "nficstipicod nfialiqipi nfivlipi nfivlpautaipi nficstpiscofinscod nfialiqpis nfivlpautapis nfivlpis "
    "nfialiqcofins nfivlpautacofins nfivlcofins nfibcpis nfibccofins nfibcipi nfifcpaliqicms nfifcpvlqicms "
    "nfibcfcp nfivloutrasdesp nfivlisento nfivloutros nfivlseguro nfivlfreteconhecfrete nfivloutrasdespforn "
    "nfiaprovcredicms nfiaprovcredipi nfiaprovcredpiscofins nfiimpvlsiscomex nfiimpdecimportnum "
    "nfiimpdecimportdt nfiimpcodexportador nfiimpufdesembaraco nfiimplocaldesembaraco nfiimpdtdesembaraco "
    "nfiimpbcii nfiimpvlii nfiimpnumadicao nfiimpaliqii";

// The expense documents are keyed by their supplier, number and series, not by the header's nfcod.
const char *const kColunasNFOD =
    "nfodforparcod nfodnum nfodserie nfodnfempparcod nfodnfparcod nfodnfnum nfodnfserie nfodopnfcod nfoddlan "
    "nfoddemi nfoddsai nfodbcicms nfodvicms nfodtccod nfodvc nfoddvenc nfodobs";

const char *const kColunasDoc =
    "docempparcod doccod doctipo docsta docdsta docfunparcod docdlan docdvenc docv doctccod docdesc docjuros "
    "docdevparcod docobs docdvenco doc_d_competencia doc_cart_codigo doc_conta_id doc_cc_id doc_notafiscal "
    "docdemi docparc";

const char *const kColunasCPR =
    "cprempparcod cprcod cprtipo cprmodg cprparcod cprdocnum cprdocserie cprprev cprdemi cprdlan cprvt cprvtpg "
    "cprfunparcod cprnat cprrcaparcod cprdevparcod cprobs cpr_cart_codigo cpr_conta_id cpr_cc_id cpr_notafiscal "
    "cprnfcod";

const char *const kColunasCPRPg =
    "cprpgcprempparcod cprpgcprcod cprpgcod cprpgdvenc cprpgv cprpgmultav cprpgmultaperc cprpgmoradiav "
    "cprpgmoradiaperc cprpgdescv cprpgdescperc cprpgtccod cprpgobs cprpgdbai cprpgsta cprpgcodo cprpgefetcod "
    "cprpgvbai cprpgdpag cprpgfunparcod cprpgbancod cprpgag cprpgnumdoc cprpgcc cprpgdsit cprpgsit cprpgcxcod "
    "cprpgtdvchcod cprpgobssit cprpgreapdvch cprpgnn cprpgdevv cprpgdvenco cprpgtccodo cprpgstsequifax "
    "cprpg_d_lanc cprpg_d_competencia cprpg_arq_remessa cprpgobsbol cprpgcedparcod cprpgcedbolagced "
    "cprpgcedbolccced cprpgcedboldvag cprpgcedboldvcc";

// Cached updates keep every edit in the query until ApplyUpdates sends it through the update
// object. Posting a row alone writes nothing to the table. Each query also gets the database
// handle vuzov and a name.
void prepara(TQuery &q, const char *nome, const QString &sql, TUpdateSQL &us, const char *tabela,
             const char *lista, const char *chaves)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    kv::DefineAtualizacao(us, QString::fromLatin1(tabela), colunas(lista), colunas(chaves));
}

// A persistent field whose type comes from its column, with the label the
// messages name it by.
TField *rotulado(TQuery &q, const char *nome, const char *rotulo, bool obrigatorio = false)
{
    return kv::CampoCadastro(q, QString::fromLatin1(nome), ftUnknown, 0, QString::fromUtf8(rotulo), obrigatorio);
}

// Reopens the query with the values as its parameters, in order.
void reabre(TQuery &q, const QVariantList &valores)
{
    // The query is closed before the parameters are set so the new values take effect when it
    // reopens. Values bind by position. For QNFOD, number, series, supplier and company become :0
    // to :3.
    q.Close();
    for (int i = 0; i < valores.size(); ++i)
        q.Params[i].SetValue(valores[i]);
    AbreTabela(&q);
}

} // namespace dmimportacao

TDMImportacao::TDMImportacao(QObject *dono) : QObject(dono)
{
    using namespace dmimportacao;
    setObjectName(QStringLiteral("DMImportacao"));

    prepara(QNF, "QNF", QStringLiteral("select * from nf where nfcod=:0"), UpdNF, "nf", kColunasNF, "nfcod");
    // Gives :0 a value before the first reopen sets the real nfcod. The same is done for QNFE and
    // QNFI.
    QNF.Params[0].SetAsInteger(0);
    // These five fields are marked required, and the messages name them by the label given here.
    rotulado(QNF, "nfempparcod", "Empresa", true);
    rotulado(QNF, "nfparcod", "Parceiro", true);
    rotulado(QNF, "nfsta", "Sta", true);
    rotulado(QNF, "nfdtemi", "Dt. Emi", true);
    rotulado(QNF, "nfopnfcod", "Operação", true);
    const struct {
        const char *campo, *rotulo;
    } totais[] = {{"nfvlpro", "Vl Produtos"},     {"nfbcicms", "BC. ICMS"},
                  {"nfvlicms", "Vl. ICMS"},        {"nfbcicmsst", "BC ICMS ST"},
                  {"nfvlicmsst", "Vl. ICMS ST"},   {"nfvlfrete", "Vl. Frete"},
                  {"nfvlseguro", "Vl. Seguro"},    {"nfvldesc", "Vl. Desconto"},
                  {"nfvloutrasdesp", "Vl. Outras Despesas"}, {"nfvlipi", "Vl. IPI"},
                  {"nfvlisento", "Vl. Isento"},    {"nfvloutros", "Vl. Outros"},
                  {"nfvl", "Valor"}};
    // Every total is shown with thousands grouping and two decimals.
    for (const auto &t : totais)
        rotulado(QNF, t.campo, t.rotulo)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Only IPI gets its own edit format, which has no grouping.
    QNF.FieldByName(QStringLiteral("nfvlipi"))->SetEditFormat(QStringLiteral("###0.00"));
    const struct {
        const char *campo, *rotulo;
    } outros[] = {{"nfnum", "Número"},
                  {"nfserie", "Série"},
                  {"nfdtsai", "Dt. Sai"},
                  {"nfespecie", "Espécie"},
                  {"nftipoemissao", "Tipo Emissão"},
                  {"nfmodelo", "Modelo"},
                  {"nftipofrete", "Tipo Frete"},
                  {"nfpesobruto", "Peso"},
                  {"nfpesoliq", "Líq"},
                  {"nfvol", "Quantidade do Volume"},
                  {"nfespecievolume", "Espécie do Volume"},
                  {"nfnumeracaovolume", "Numeração do Volume"}};
    for (const auto &o : outros)
        rotulado(QNF, o.campo, o.rotulo);
    DsNF.SetDataSet(&QNF);

    prepara(QNFE, "QNFE", QStringLiteral("select * from nfe where nfenfcod=:0"), UpdNFE, "nfe", kColunasNFE,
            "nfenfcod");
    QNFE.Params[0].SetAsInteger(0);
    DsNFE.SetDataSet(&QNFE);

    // The item query joins the product and its packaging to show their descriptions and reference,
    // and it lists items in nfiseq order. The update key is invoice, product and packaging.
    prepara(QNFI, "QNFI",
            QStringLiteral("select nfi.*, prodes, uvedes, proref from nfi left join pro on procod = nfiprocod "
                           "left join uve on uveprocod = procod and uvecod = nfiuvecod where nfinfcod = :0 "
                           "order by nfiseq"),
            UpdNFI, "nfi", kColunasNFI, "nfinfcod nfiprocod nfiuvecod");
    QNFI.Params[0].SetAsInteger(0);
    // Only the import declaration number is required on an item. The other import fields get
    // labels only.
    rotulado(QNFI, "nfiimpdecimportnum", "Numero importação", true);
    const struct {
        const char *campo, *rotulo;
    } importacao[] = {{"nfiimpufdesembaraco", "UF Desemb."},     {"nfiimplocaldesembaraco", "Local Desemb."},
                      {"nfiimpcodexportador", "Cód Exportador"}, {"nfiimpdtdesembaraco", "Dt. Desemb"},
                      {"nfiimpdecimportdt", "Dt. Importação"},   {"nfiimpvlsiscomex", "Vl SisComex"}};
    for (const auto &c : importacao)
        rotulado(QNFI, c.campo, c.rotulo);
    // Filled by QNFICalcFields with the ICMS base per unit.
    QNFI.AddField(QStringLiteral("vlCusto"), ftCurrency, fkCalculated)
        ->SetDisplayLabel(QStringLiteral("Custo Previsto"));
    DsNFI.SetDataSet(&QNFI);

    // Expense documents are matched by the header's number, series, supplier and company, in that
    // parameter order. This is the order QNFAfterScroll passes them.
    prepara(QNFOD, "QNFOD",
            QStringLiteral("select nfodforparcod, nfodnum, nfodserie, nfodnfcod, nfodnfempparcod, nfodnfparcod, "
                           "nfodnfnum, nfodnfserie, nfodopnfcod, nfoddlan, nfoddemi, nfoddsai, nfodbcicms, "
                           "nfodvicms, nfodtccod, nfodvc, nfoddvenc, cast(nfodobs as varchar(254)) as nfodobs "
                           "from nfod where nfodnfnum = :0 and nfodnfserie = :1 and nfodnfparcod = :2 and "
                           "nfodnfempparcod = :3"),
            UpdNFOD, "nfod", kColunasNFOD, "nfodforparcod nfodnum nfodserie");
    // The three descriptions are filled by QNFODCalcFields with one lookup per row.
    QNFOD.AddField(QStringLiteral("FornDes"), ftString, fkCalculated, 40);
    QNFOD.AddField(QStringLiteral("OpNFDes"), ftString, fkCalculated, 40);
    QNFOD.AddField(QStringLiteral("TCDes"), ftString, fkCalculated, 40);
    DsNFOD.SetDataSet(&QNFOD);

    // doc, cde and docs have no parameters and no data source. Their SQL is fixed on code 0.
    prepara(QueryDoc, "QueryDoc", QStringLiteral("select * from doc where doccod=0"), UpdDoc, "doc", kColunasDoc,
            "docempparcod doccod");
    prepara(QueryCDE, "QueryCDE", QStringLiteral("select * from cde where cdedoccod=0"), UpdCDE, "cde",
            "cdecprpgcprempparcod cdecprpgcprcod cdecprpgcod cdedoccod",
            "cdecprpgcprempparcod cdecprpgcprcod cdecprpgcod cdedoccod");
    prepara(QueryDocs, "QueryDocs", QStringLiteral("select * from docs where docsdoccod=0"), UpdDocs, "docs",
            "docsdocempparcod docsdoccod docsdocsta docsd docsfunparcod",
            "docsdocempparcod docsdoccod docsdocsta docsd");

    // Only the payable of type 'CPF' with the header's number, series, supplier and company is
    // loaded.
    prepara(QCPR, "QCPR",
            QStringLiteral("select * from cpr where cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and "
                           "cprempparcod = :3 and cprtipo = 'CPF'"),
            UpdCPR, "cpr", kColunasCPR, "cprempparcod cprcod");
    DsCPR.SetDataSet(&QCPR);

    // Instalments with status D or X are left out, so they never reach the screen or the cache.
    prepara(QCPRPg, "QCPRPg",
            QStringLiteral("select * from cprpg where cprpgcprcod=:0 and cprpgcprempparcod = :1 and cprpgsta not "
                           "in ('D','X')"),
            UpdCPRPg, "cprpg", kColunasCPRPg, "cprpgcprempparcod cprpgcprcod cprpgcod");
    QCPRPg.AddField(QStringLiteral("tcdes"), ftString, fkCalculated, 254);
    DsCPRPg.SetDataSet(&QCPRPg);

    // Each handler is a lambda over this. The queries are members, so they never outlive the
    // module.
    QNF.BeforePost = [this](TDataSet *d) { QNFBeforePost(d); };
    QNF.AfterCancel = [this](TDataSet *d) { QNFAfterCancel(d); };
    QNF.AfterDelete = [this](TDataSet *d) { QNFAfterDelete(d); };
    QNF.AfterScroll = [this](TDataSet *d) { QNFAfterScroll(d); };
    QNF.OnNewRecord = [this](TDataSet *d) { QNFNewRecord(d); };
    QNFI.OnCalcFields = [this](TDataSet *d) { QNFICalcFields(d); };
    QNFI.OnNewRecord = [this](TDataSet *d) { QNFINewRecord(d); };
    QNFOD.OnCalcFields = [this](TDataSet *d) { QNFODCalcFields(d); };
    QNFOD.OnNewRecord = [this](TDataSet *d) { QNFODNewRecord(d); };
    QCPRPg.OnCalcFields = [this](TDataSet *d) { QCPRPgCalcFields(d); };
    QCPRPg.OnNewRecord = [this](TDataSet *d) { QCPRPgNewRecord(d); };
}

TDMImportacao::~TDMImportacao() = default;

void TDMImportacao::AtualizarOperacao()
{
    CarregaOperacao(kv::InteiroCampo(QNF, "nfopnfcod"), Operacao);
    // An accounting-only entry never touches the purchase orders.
    if (Operacao.status.trimmed() == QLatin1String("C"))
        Operacao.cped = false;
}

void TDMImportacao::CriarRegistroNFe()
{
    // Controls stay detached while fields are copied. Both the normal path and the failure path
    // reattach them.
    QNFE.DisableControls();
    try {
        // A save that failed after this step left its row pending: the
        // second try fills that row again instead of adding a second one.
        if (QNFE.Active() && !QNFE.IsEmpty())
            QNFE.Edit();
        else {
            AbreTabela(&QNFE);
            QNFE.Append();
        }
        // The keys and the creation stamp come from the header's current row. On a new header
        // nfcod is still 0 until QNFBeforePost assigns it.
        const std::pair<const char *, const char *> copias[] = {
            {"nfenfcod", "nfcod"},         {"nfenfempparcod", "nfempparcod"}, {"nfenfnum", "nfnum"},
            {"nfenfserie", "nfserie"},     {"nfenfparcod", "nfparcod"},       {"nfecadhorario", "nfcadhorario"},
            {"nfecadusuparcod", "nfcadusuparcod"}};
        for (const auto &[nfe, nf] : copias)
            QNFE.FieldByName(QString::fromLatin1(nfe))->SetValue(QNF.FieldByName(QString::fromLatin1(nf))->Value());
        // If Post succeeds and ApplyUpdates fails, the state is already browse. The Cancel below
        // is then skipped and the cached row stays for the retry.
        QNFE.Post();
        QNFE.ApplyUpdates();
    } catch (...) {
        // Only an unposted edit or insert is cancelled; the exception then goes on to the caller.
        if (QNFE.State() == dsEdit || QNFE.State() == dsInsert)
            QNFE.Cancel();
        QNFE.EnableControls();
        throw;
    }
    QNFE.EnableControls();
}

void TDMImportacao::QNFAfterCancel(TDataSet *)
{
    // Cancelling the header also drops any pending edit of its payable.
    if (QCPR.Active())
        QCPR.Cancel();
}

void TDMImportacao::QNFAfterScroll(TDataSet *DataSet)
{
    using namespace dmimportacao;
    const TDataSet &nf = *DataSet;
    // Number, series, supplier and company are read once. They key both the expense documents and
    // the payable.
    const QVariantList documento{kv::InteiroCampo(nf, "nfnum"), kv::TextoCampo(nf, "nfserie"),
                                 kv::InteiroCampo(nf, "nfparcod"), kv::InteiroCampo(nf, "nfempparcod")};
    QNFOD.DisableControls();
    try {
        reabre(QNFOD, documento);
    } catch (...) {
        QNFOD.EnableControls();
        throw;
    }
    QNFOD.EnableControls();
    // QCPR has to reopen before QCPRPg, because the instalments take their code and company from
    // QCPR's current row.
    reabre(QCPR, documento);
    reabre(QCPRPg, {kv::InteiroCampo(QCPR, "cprcod"), kv::InteiroCampo(QCPR, "cprempparcod")});
    // NF-e and items follow the header by nfcod instead.
    const int nfcod = kv::InteiroCampo(nf, "nfcod");
    reabre(QNFE, {nfcod});
    reabre(QNFI, {nfcod});
    // Without an operation code, Operacao keeps whatever the previous header loaded.
    if (kv::InteiroCampo(nf, "nfopnfcod") > 0)
        AtualizarOperacao();
}

void TDMImportacao::QNFAfterDelete(TDataSet *)
{
    // Unlike other edits, a deleted header is applied and committed at once, so the deletion
    // leaves the cache immediately.
    QNF.ApplyUpdates();
    QNF.CommitUpdates();
}

void TDMImportacao::QNFBeforePost(TDataSet *DataSet)
{
    // Posting is refused while the items query is closed or has no rows.
    if (!QNFI.Active() || QNFI.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    DataSet->FieldByName(QStringLiteral("nfespecie"))->SetAsString(Operacao.especie.trimmed());
    const QString tipo = Operacao.tipoOperacao.trimmed();
    // A header is posted as 'SA' when its operation has status C or type AJ, PA or EF, with values
    // trimmed first. For example, type "PA " gives 'SA' and type "EN" with status "A" gives 'NA'.
    const bool lancada = Operacao.status.trimmed() == QLatin1String("C") || tipo == QLatin1String("AJ")
                         || tipo == QLatin1String("PA") || tipo == QLatin1String("EF");
    DataSet->FieldByName(QStringLiteral("nfsta"))->SetAsString(lancada ? QStringLiteral("SA") : QStringLiteral("NA"));
    // Only an insert draws a key from the sequence, so an edited header keeps its nfcod.
    if (DataSet->State() == dsInsert)
        kv::ChaveDaSequencia(DataSet, QStringLiteral("nfcod"), QStringLiteral("select nextval ('nf_nfcod_seq')"));
    // The expense spread runs last, after species, status and key are set.
    kv::RateiaDespesas(*DataSet, QNFI, QNFOD);
}

void TDMImportacao::QNFNewRecord(TDataSet *DataSet)
{
    // One reading of the clock is used, so creation, emission and exit start out equal.
    const QDateTime agora = Agora();
    const std::pair<const char *, QVariant> valores[] = {
        {"nfempparcod", CodigoEmpresa},
        {"nfcod", 0},
        {"nfnum", 0},
        {"nfserie", QStringLiteral("0")},
        {"nfcadhorario", agora},
        {"nfcadusuparcod", CodigoUsuario},
        {"nfdtemi", agora},
        {"nfdtsai", agora},
        {"nftipofrete", TipoFreteParaTexto(tfCIF)},
        {"nftipoemissao", TipoEmissaoParaTexto(teProprio)},
        {"nfsta", QStringLiteral("NA")}};
    for (const auto &[campo, valor] : valores)
        DataSet->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    // The screen's callback is optional. An empty function is skipped.
    if (LimpaCodigoOperacao)
        LimpaCodigoOperacao();
}

void TDMImportacao::QNFICalcFields(TDataSet *DataSet)
{
    TField *custo = DataSet->FieldByName(QStringLiteral("vlCusto"));
    const kv::Decimal quantidade = kv::DecimalCampo(*DataSet, "nfiqtde");
    // For example, an ICMS base of 100 and a quantity of 3 give 33.3333 (four places, half-even).
    // A quantity of zero or below clears the cost instead of dividing.
    if (quantidade.sign() > 0)
        custo->SetAsDecimal(kv::DecimalCampo(*DataSet, "nfibcicms").divide(quantidade, 4, kv::Rounding::HalfEven));
    else
        custo->Clear();
}

void TDMImportacao::QNFINewRecord(TDataSet *DataSet)
{
    // Items take company and supplier from the header's current row. Their numeric totals start at
    // zero rather than null.
    DataSet->FieldByName(QStringLiteral("nfinfempparcod"))->SetValue(QNF.FieldByName(QStringLiteral("nfempparcod"))->Value());
    DataSet->FieldByName(QStringLiteral("nfinfparcod"))->SetValue(QNF.FieldByName(QStringLiteral("nfparcod"))->Value());
    for (const char *campo : {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
        DataSet->FieldByName(QString::fromLatin1(campo))->SetAsDecimal(kv::Decimal());
}

void TDMImportacao::QNFODCalcFields(TDataSet *DataSet)
{
    // One statement fetches all three descriptions in the order operation, supplier, condition.
    // That order matches the campos array below.
    const QVariantList d =
        RetornaValor(QStringLiteral("Select (Select opnfdes from opnf where opnfcod=:0),(Select pardes from par where "
                                    "parcod=:1),(Select tcdes from tc where tccod=:2)"),
                     QVariantList{kv::InteiroCampo(*DataSet, "nfodopnfcod"), kv::InteiroCampo(*DataSet, "nfodforparcod"),
                                  kv::InteiroCampo(*DataSet, "nfodtccod")})
            .toList();
    const char *const campos[] = {"OpNFDes", "FornDes", "TCDes"};
    // value(i) gives an empty QVariant past the end of the list, so a missing description becomes
    // an empty string.
    for (int i = 0; i < 3; ++i)
        DataSet->FieldByName(QString::fromLatin1(campos[i]))->SetAsString(d.value(i).toString().trimmed());
}

void TDMImportacao::QNFODNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("nfodnfempparcod"))->SetAsInteger(CodigoEmpresa);
}

void TDMImportacao::QCPRPgCalcFields(TDataSet *DataSet)
{
    // The condition's description is looked up with one query for each row every time fields are
    // calculated.
    DataSet->FieldByName(QStringLiteral("tcdes"))
        ->SetAsString(RetornaValor(QStringLiteral("select tcdes from tc where tccod = :0 "),
                                   kv::InteiroCampo(*DataSet, "cprpgtccod"))
                          .toString()
                          .trimmed());
}

void TDMImportacao::QCPRPgNewRecord(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("cprpgcprempparcod"))->SetAsInteger(CodigoEmpresa);
    DataSet->FieldByName(QStringLiteral("cprpgcprcod"))->SetAsInteger(0);
    // Status 'E' is not among those the instalment query excludes, so new instalments stay visible
    // after a reopen.
    DataSet->FieldByName(QStringLiteral("cprpgsta"))->SetAsString(QStringLiteral("E"));
}

/*
 * Screen for advancing open receivable titles, with one tab that lists the company's 'LA'
 * documents together with their advance fees and one that lists those already 'AN'. Each tab has
 * its own filter set built by criaFiltros; condicoes turns it into SQL conditions and parameter
 * values, and the chosen title type decides both which document types are listed and which grid
 * columns show. On the first tab the user marks rows and may retype the advance date, the rates
 * and the observation, each change recomputing the row through f_calcular_juros. Antecipar then
 * hands the marked rows to kv::AntecipaTitulos. Both tabs can be printed with their current
 * filters.
 */
#include "finance/receivables/TFormAntTit.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/LookupsTitulos.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// The screen's global instance pointer; the destructor clears it only while it still points at
// this screen.
TFormAntTit *FormAntTit = nullptr;

namespace {

// A code field of the filters with its search button and description, its
// lookup over the screen's provider.
kv::CodigoBusca codigoEm(QWidget *pai, const char *nome, const char *rotulo, int x, int y,
                         const TProvedorSQL &provedor)
{
    // Every code field of the screen goes through here, so all of them share one lookup provider
    // and a description 180 pixels wide.
    kv::CodigoBusca c = kv::CodigoComLookup(pai, nome, rotulo, x, y, provedor);
    c.descricao->setFixedWidth(180);
    return c;
}

TFormAntTit::Filtros criaFiltros(TTabSheet *aba, const QStringList &datas, int data, const TProvedorSQL &provedor)
{
    // Both tabs get the same controls at the same positions; only the date choices and the one
    // chosen at start differ, the advanced tab starting on its third choice.
    TFormAntTit::Filtros f;
    f.RGData = kv::EscolhaEm(aba, "RGData", "Data", datas, data, 8, 8, 330, 3);
    f.DTP1 = kv::DataEm(aba, "DTP1", 8, 60);
    f.DTP2 = kv::DataEm(aba, "DTP2", 126, 60);
    f.CheckQualquerData = kv::CaixaEm(aba, "CheckQualquerData", "Qualquer Data", 250, 62, 120);
    f.EditDoc = kv::TextoFiltroEm(aba, "EditDoc", "Doc/Cheque", 346, 8, 100);
    f.EditNF = kv::TextoFiltroEm(aba, "EditNF", "N.Fiscal", 454, 8, 100);
    f.EditNN = kv::TextoFiltroEm(aba, "EditNN", "N.Número", 562, 8, 100);
    const kv::CodigoBusca cli = codigoEm(aba, "EditCli", "Cliente", 670, 8, provedor);
    const kv::CodigoBusca grupo = codigoEm(aba, "EditGrupo", "Grupo de Cliente", 346, 52, provedor);
    const kv::CodigoBusca tc = codigoEm(aba, "EditTC", "Tipo de Cobrança", 670, 52, provedor);
    f.EditCli = cli.codigo;
    f.EditCliDes = cli.descricao;
    f.bbCli = cli.botao;
    f.EditGrupo = grupo.codigo;
    f.EditGrupoDes = grupo.descricao;
    f.bbGrupo = grupo.botao;
    f.EditTC = tc.codigo;
    f.EditTCDes = tc.descricao;
    f.bbTC = tc.botao;
    // The item index of this group selects the title type used for listing, for columns and for
    // printing; see tipo.
    f.RGTipoTitulo = kv::EscolhaEm(aba, "RGTipoTitulo", "Tipo de Título",
                                   {QStringLiteral("Cheque"), QStringLiteral("Boleto"), QStringLiteral("Cartão")}, 0, 8,
                                   96, 330, 3);
    return f;
}

// The title types a column of the lists shows for.
enum : int { Cheque = 1, Boleto = 2, Cartao = 4, Todos = 7 };
// tipos is a mask of the Cheque, Boleto and Cartao bits; a null titulo marks the number column,
// whose caption colunasDoTipo sets by type.
struct ColunaTipo {
    const char *campo;
    const char *titulo;  // the number's caption follows the type
    int tipos;
};
// The order here is the grid's column order: colunasDoTipo reads entry i for column i, and
// MarcarTodos and SelecionarAAntecipar expect the mark column first.
const ColunaTipo kColunasAAntecipar[] = {
    {"check", " ", Todos},
    {"docempparcod", "Filial", Todos},
    {"docdlan", "Dt.Emissão", Todos},
    {"doc_notafiscal", "Nota Fiscal", Todos},
    {"docparc", "Parc.", Todos},
    {"docdvenc", "Dt.Vencimento", Todos},
    {"docantecipdt", "Dt.Antecipação", Todos},
    {"numdias", "Nº.Dias", Todos},
    {"docv", "Valor", Todos},
    {"doctaxaantecip", "%Taxa.Antecip", Todos},
    {"vltaxa", "Vl.Taxa.Antecip", Todos},
    {"doctaxacartao", "%Taxa.Oper", Cartao},
    {"vltaxacartao", "Vl.Taxa.Oper", Cartao},
    {"vlliq", "Vl.Líquido", Todos},
    {"doctccod", "Cód.Cob", Cartao},
    {"tcdes", "Cobrança", Cartao},
    {"docnum", nullptr, Todos},
    {"docbancod", "Banco", Todos},
    {"docag", "Agência", Cheque},
    {"doccc", "C.Corrente", Cheque},
    {"docdevparcod", "Cód.Cli", Todos},
    {"pardes", "Cliente", Todos},
    {"doccod", "Cód.Doc", Todos},
    {"docobs", "Observação", Todos},
};
// The read-only list of advanced titles: the fee and net columns show only for Boleto and Cartão,
// and the branch and account only for cheques.
const ColunaTipo kColunasAntecipados[] = {
    {"docempparcod", "Filial", Todos},
    {"docdlan", "Dt.Emissão", Todos},
    {"doc_notafiscal", "Nota Fiscal", Todos},
    {"docdvenc", "Dt.Vencimento", Todos},
    {"docantecipdt", "Dt.Antecipação", Todos},
    {"numdiasantecip", "Nº.Dias", Todos},
    {"docv", "Valor", Todos},
    {"doctaxaantecip", "%Taxa.Antecip", Todos},
    {"vltaxaantecip", "Vl.Taxa.Antecip", Boleto | Cartao},
    {"vlliq", "Vl.Líquido", Boleto | Cartao},
    {"docparc", "Parc.", Cartao},
    {"doctaxacartao", "%Taxa.Oper", Cartao},
    {"vltaxacartao", "Vl.Taxa.Oper", Cartao},
    {"doctccod", "Cód.Cob", Cartao},
    {"tcdes", "Cobrança", Cartao},
    {"docnum", nullptr, Todos},
    {"docbancod", "Banco", Todos},
    {"docag", "Agência", Cheque},
    {"doccc", "C.Corrente", Cheque},
    {"docdevparcod", "Cód.Cli", Todos},
    {"pardes", "Cliente", Todos},
    {"doccod", "Cód.Doc", Todos},
    {"docobs", "Observação", Todos},
};

template <std::size_t N>
TDBGrid *gradeDoTipo(TTabSheet *aba, const char *nome, TDataSource *fonte, const ColunaTipo (&colunas)[N])
{
    // Columns are appended in table order, one per entry, so the grid and its table stay aligned
    // for colunasDoTipo.
    TDBGrid *g = kv::GradeEm(aba, nome, fonte, 8, 200, 1060, 310, {});
    for (const ColunaTipo &c : colunas)
        g->AddColumn(QString::fromLatin1(c.campo))
            ->Title()
            ->SetCaption(c.titulo ? QString::fromUtf8(c.titulo) : QStringLiteral("Nº.Documento"));
    return g;
}

// Only the columns of the type show; the number is the cheque's or the
// document's.
template <std::size_t N>
void colunasDoTipo(TDBGrid *grade, const ColunaTipo (&colunas)[N], kv::TipoTituloAntecipacao tipo)
{
    const int bit = 1 << static_cast<int>(tipo);
    for (std::size_t i = 0; i < N; ++i) {
        TColumn *coluna = grade->Columns(int(i));
        coluna->SetVisible((colunas[i].tipos & bit) != 0);
        if (!colunas[i].titulo)
            coluna->Title()->SetCaption(tipo == kv::TipoTituloAntecipacao::Cheque ? QStringLiteral("Nº.Cheque")
                                                                                : QStringLiteral("Nº.Documento"));
    }
}

kv::TipoTituloAntecipacao tipo(const TFormAntTit::Filtros &f)
{
    // Clamps the group's index to 0..2, so with no selection (-1) the screen lists and shows
    // columns as for the first type.
    return static_cast<kv::TipoTituloAntecipacao>(qBound(0, f.RGTipoTitulo->ItemIndex(), 2));
}

// The titles of the tab's filters, `status` 'LA' or 'AN'; the date columns
// by kind.
QString condicoes(const TFormAntTit::Filtros &f, const char *const *datas, QVariantList &valores)
{
    // Each filter value is added to valores through kv::ParametroSQL, whose result is the text
    // placed in the statement.
    const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
    QString sql = QStringLiteral(" and tctdoc in (") + kv::DocumentosDoTipo(tipo(f)) + QStringLiteral(")");
    // The chosen date column is cast to date so that a time of day does not drop rows on the last
    // day; index -1 falls back to the first column. With Qualquer Data checked, no date bounds the
    // list.
    if (!f.CheckQualquerData->Checked())
        sql += QStringLiteral(" and cast(") + QString::fromLatin1(datas[qMax(0, f.RGData->ItemIndex())])
               + QStringLiteral(" as date) between ") + valor(f.DTP1->Date()) + QStringLiteral(" and ")
               + valor(f.DTP2->Date());
    // The document and invoice texts become conditions through kv::CondicoesTextos, which adds its
    // values to the same list.
    kv::FiltroTextos textos;
    textos.documento = f.EditDoc->Text();
    textos.notaFiscal = f.EditNF->Text();
    sql += kv::CondicoesTextos(textos, valores);
    // A code filter applies only when its code is above zero; when CodigoDoFiltro gives no code,
    // value_or turns it into 0 and the filter is skipped.
    if (const int cli = kv::CodigoDoFiltro(f.EditCli->Text(), QStringLiteral("Cliente")).value_or(0); cli > 0)
        sql += QStringLiteral(" and docdevparcod=") + valor(cli);
    if (const int g = kv::CodigoDoFiltro(f.EditGrupo->Text(), QStringLiteral("Grupo de Cliente")).value_or(0); g > 0)
        sql += QStringLiteral(" and cg_codigo=") + valor(g);
    if (const int tc = kv::CodigoDoFiltro(f.EditTC->Text(), QStringLiteral("Tipo de Cobrança")).value_or(0); tc > 0)
        sql += QStringLiteral(" and doctccod=") + valor(tc);
    // The ordering is appended here, so callers add nothing after this result.
    return sql + QStringLiteral(" order by docdvenc, docnum");
}

// Each ":n" of the statement, however often and wherever it appears, gets
// value n.
void abrePorNome(TQuery &q, const QString &sql, const QVariantList &valores)
{
    // Params are matched by name, not by position: a parameter named :3 takes valores[3], and a
    // name with no value gets an empty variant. In SelecionarAAntecipar, :1 (the typed rate)
    // appears both in the select list and in the f_calcular_juros call, and each occurrence gets
    // the same value.
    q.Close();
    q.SQL.SetText(sql);
    for (int i = 0; i < q.Params.Count(); ++i)
        q.Params[i].SetValue(valores.value(q.Params[i].Name().toInt()));
    AbreTabela(&q);
}

// The FROM and WHERE shared by both lists: documents of types CRC and CRO of company :0 with no
// docdbai, with the client and client group joined on the left, so a document whose client has
// neither is still listed. SelecionarAAntecipar splices its fee function in by replacing the text
// " join par on", so that text must stay exactly as it is.
const char *const kJuncoes =
    " from doc join tc on doctccod = tccod join par on docdevparcod = parcod left join cli on cliparcod = parcod "
    "left join cliente_grupo on cli_cg_codigo = cg_codigo where doctipo in ('CRC','CRO') and docdbai is null and "
    "docempparcod = :0";

} // namespace

TFormAntTit::TFormAntTit(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAntTit"));
    SetCaption(QStringLiteral("Antecipação de Títulos"));
    SetKeyPreview(true);
    resize(1100, 660);
    kv::PainelTituloEm(this, QStringLiteral("ANTECIPAÇÃO DE TÍTULOS [v21.12.09.01]"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetAlign(alClient);
    TabAAntecipar = new TTabSheet(PageControl1, QStringLiteral("Títulos a Antecipar"));
    TabAntecipados = new TTabSheet(PageControl1, QStringLiteral("Títulos Antecipados"));
    // One provider serves every lookup on the screen; SqlLookup picks the statement by which edit
    // asks.
    const TProvedorSQL provedor = [this](QObject *s, quint8 t, QString &sql) { SqlLookup(s, t, sql); };
    FAntecipar =
        criaFiltros(TabAAntecipar, {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")}, 0, provedor);
    FAntecipados = criaFiltros(TabAntecipados,
                               {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento"),
                                QStringLiteral("Dt. Antecipação")},
                               2, provedor);
    // The monthly rate is read from this text when the list is selected, not as it is typed, so
    // changing it needs a new selection.
    EditTaxa = kv::TextoFiltroEm(TabAAntecipar, "EditTaxa", "%Taxa (ao mês)", 8, 148, 100);
    EditTaxa->setMaxLength(13);
    kv::RotuloEm(TabAAntecipar, "Dt.Antecipação", 116, 148);
    DTPAntecipacao = kv::DataEm(TabAAntecipar, "DTPAntecipacao", 116, 164);
    RGTipoCalculo = kv::EscolhaEm(TabAAntecipar, "RGTipoCalculo", "Tipo cálculo",
                                  {QStringLiteral("Juros composto"), QStringLiteral("Juros simples")}, 0, 346, 96, 300, 2);
    // The cash register: digits only, Space or the button searches, empty
    // until the user chooses one.
    GroupAntecipacao = new TGroupBox(TabAAntecipar, QStringLiteral("Dados de Antecipação"));
    GroupAntecipacao->SetName(QStringLiteral("GroupAntecipacao"));
    GroupAntecipacao->setGeometry(346, 140, 500, 56);
    const kv::CodigoBusca caixa = codigoEm(GroupAntecipacao, "EditCaixa", "Caixa", 8, 12, provedor);
    EditCaixa = caixa.codigo;
    EditCaixaDes = caixa.descricao;
    bbCaixa = caixa.botao;
    BtnAntecipar = new TButton(GroupAntecipacao, QStringLiteral("Antecipar"));
    BtnAntecipar->SetName(QStringLiteral("BtnAntecipar"));
    BtnAntecipar->move(390, 26);
    // Stays disabled until a selection returns at least one row; each selection disables it first.
    BtnAntecipar->SetEnabled(false);
    BtnAntecipar->OnClick = [this](TObject *) { Antecipar(); };
    // Both tabs get Select and Print buttons that act on their own tab, chosen by the antecipados
    // flag captured in each handler.
    for (auto [aba, antecipados] : {std::pair{TabAAntecipar, false}, std::pair{TabAntecipados, true}}) {
        auto *selecionar = new TButton(aba, QStringLiteral("&Selecionar"));
        selecionar->move(960, 20);
        selecionar->OnClick = [this, antecipados](TObject *) {
            antecipados ? SelecionarAntecipados() : SelecionarAAntecipar();
        };
        auto *imprimir = new TButton(aba, QStringLiteral("&Imprimir"));
        imprimir->move(960, 56);
        imprimir->OnClick = [this, antecipados](TObject *) { Imprimir(antecipados); };
        // Choosing a title type runs the tab's selection with its columns.
        (antecipados ? FAntecipados : FAntecipar).RGTipoTitulo->OnClick = [this, antecipados](TObject *) {
            antecipados ? SelecionarAntecipados() : SelecionarAAntecipar();
        };
    }

    // Both lists keep their edits in the cache, and any insert is aborted, so the grids cannot add
    // rows; nothing in this screen applies these caches.
    for (auto [q, ds, nome] : {std::tuple{&QueryAntecipar, &DsAntecipar, "QueryAntecipar"},
                               std::tuple{&QueryAntecipados, &DsAntecipados, "QueryAntecipados"}}) {
        q->SetName(QString::fromLatin1(nome));
        q->SetDatabase(vuzov);
        q->SetCachedUpdates(true);
        q->BeforeInsert = [](TDataSet *) { Abort(); };
        ds->SetDataSet(q);
    }
    GradeAntecipar = gradeDoTipo(TabAAntecipar, "GradeAntecipar", &DsAntecipar, kColunasAAntecipar);
    // Only the advance date, the two rates and the observation are typed.
    kv::LigaGradeMarcacao(
        GradeAntecipar, [this] { MarcarLinha(); }, [this] { MarcarTodos(); }, [this] { AtribuirMesmoValor(); },
        {QStringLiteral("docantecipdt"), QStringLiteral("doctaxaantecip"), QStringLiteral("doctaxacartao"),
         QStringLiteral("docobs")});
    GradeAntecipados = gradeDoTipo(TabAntecipados, "GradeAntecipados", &DsAntecipados, kColunasAntecipados);
    GradeAntecipados->SetReadOnly(true);
    // Sets the starting column visibility of both grids from the starting index of their type
    // groups.
    MostraColunas(false);
    MostraColunas(true);
    StatusAntecipar = kv::BarraEstadoEm(TabAAntecipar, {260, 300, 200, 300});
    StatusAntecipados = kv::BarraEstadoEm(TabAntecipados, {260});
    StatusBarForm = kv::BarraEstadoEm(this, {300, 500});
    OnShow = [this](TObject *s) { FormShow(s); };
    // Escape asks before closing only while the to-advance list has rows; every other key, and
    // Escape with nothing listed, goes to TeclaForm.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_Escape && QueryAntecipar.Active() && !QueryAntecipar.IsEmpty()) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Close();
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
}

void TFormAntTit::SqlLookup(QObject *Sender, quint8 tipo, QString &sql) const
{
    // The code edits of both tabs share one lookup per kind; only the register edit belongs to the
    // first tab alone.
    const auto e = [Sender](TEdit *a, TEdit *b) { return Sender == a || Sender == b; };
    const char *porCodigo = nullptr;
    const char *busca = nullptr;
    if (e(FAntecipar.EditCli, FAntecipados.EditCli)) {
        porCodigo = kv::kParPorCodigo;
        busca = kv::kParBusca;
    } else if (e(FAntecipar.EditGrupo, FAntecipados.EditGrupo)) {
        porCodigo = kv::kGrupoPorCodigo;
        busca = kv::kGrupoBusca;
    } else if (e(FAntecipar.EditTC, FAntecipados.EditTC)) {
        porCodigo = kv::kTCPorCodigo;
        busca = kv::kTCBusca;
    } else if (Sender == EditCaixa) {
        porCodigo = "select cxdes from cx where cxcod=:0";
        busca = "select cxcod,cxdes from cx where cxdes like :0 order by cxdes";
    } else {
        return;
    }
    // tipo 1 asks for the by-code statement and 2 for the search; any other value, or an edit not
    // listed above, leaves sql as the caller gave it.
    if (tipo == 1)
        sql = QString::fromUtf8(porCodigo);
    else if (tipo == 2)
        sql = QString::fromUtf8(busca);
}

void TFormAntTit::MostraColunas(bool antecipados)
{
    if (antecipados)
        colunasDoTipo(GradeAntecipados, kColunasAntecipados, tipo(FAntecipados));
    else
        colunasDoTipo(GradeAntecipar, kColunasAAntecipar, tipo(FAntecipar));
}

TFormAntTit::~TFormAntTit()
{
    if (FormAntTit == this)
        FormAntTit = nullptr;
}

void TFormAntTit::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // All five dates start on the server's day, not the workstation's, and the to-advance list is
    // selected at once.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {FAntecipar.DTP1, FAntecipar.DTP2, FAntecipados.DTP1, FAntecipados.DTP2, DTPAntecipacao})
        d->SetDate(hoje);
    StatusBarForm->Panels(0)->SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    SelecionarAAntecipar();
}

void TFormAntTit::SelecionarAAntecipar()
{
    static const char *const datas[] = {"docdlan", "docdvenc"};
    MostraColunas(false);
    BtnAntecipar->SetEnabled(false);
    kv::ComAviso([&] {
        // The rate is read once per selection and becomes parameter :1.
        const kv::Decimal taxa = TextoParaValor(EditTaxa->Text(), QStringLiteral("%Taxa (ao mês)"));
        // The fees of each row come from f_calcular_juros with the rate and
        // the advance date typed, and the calculation kind chosen.
        QVariantList valores{CodigoEmpresa, taxa.toString(10), DTPAntecipacao->Date(),
                             RGTipoCalculo->ItemIndex() == 1 ? QStringLiteral("S") : QStringLiteral("C")};
        // Parameters by number: :0 company, :1 rate as text with ten decimals, :2 advance date, :3
        // 'S' when item 1 (Juros simples) is chosen, else 'C'. vlliq is docv less the function's
        // interest less the card fee, which is the card rate times docv over 100 rounded to two
        // places; RecalcularLinha repeats the same arithmetic when a row changes.
        QString sql = QStringLiteral(
            "select cast('' as char(1)) as check, docempparcod, doccod, docsta, doctipo, cast(docdlan as date) as "
            "docdlan, cast(docdvenc as date) as docdvenc, doc_notafiscal, docparc, docdevparcod, pardes, docv, "
            "cast(:1 as numeric) as doctaxaantecip, coalesce(tctaxacartao, 0) as doctaxacartao, docnum, docnn, "
            "docbancod, docag, doccc, doctccod, tcdes, doc_conta_id, doc_cc_id, cast(docobs as varchar(254)) as docobs, cast(:2 as date) as "
            "docantecipdt, j.fcalcjurosnumdias as numdias, j.fcalcjurosvljuros as vltaxa, "
            "f_arredonda(coalesce(tctaxacartao, 0) * docv / 100, 2) as vltaxacartao, docv - j.fcalcjurosvljuros - "
            "f_arredonda(coalesce(tctaxacartao, 0) * docv / 100, 2) as vlliq");
        // The lateral call is placed just before the par join so that each document row brings its
        // own j; only 'LA' documents are listed.
        sql += QString::fromLatin1(kJuncoes).replace(
                   QStringLiteral(" join par on"),
                   QStringLiteral(" cross join lateral f_calcular_juros(docv, cast(:1 as numeric), cast(:2 as date), "
                                  "cast(docdvenc as date), cast(:3 as text)) j join par on"))
               + QStringLiteral(" and docsta = 'LA'");
        sql += condicoes(FAntecipar, datas, valores);
        abrePorNome(QueryAntecipar, sql, valores);
        // Money shows two decimals and the rates ten, matching the ten decimals the rate is passed
        // with.
        for (const char *c : {"docv", "vltaxa", "vltaxacartao", "vlliq"})
            QueryAntecipar.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
        for (const char *c : {"doctaxaantecip", "doctaxacartao"})
            QueryAntecipar.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.0000000000"));
        // The advance date is typed through an edit mask, and each change to it or to either rate
        // recalculates that row.
        QueryAntecipar.FieldByName(QStringLiteral("docantecipdt"))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        for (const char *c : {"docantecipdt", "doctaxaantecip", "doctaxacartao"})
            QueryAntecipar.FieldByName(QString::fromLatin1(c))->OnChange = [this](TField *) { RecalcularLinha(); };
        // A fresh list has no marks, so the mark column's title is reset; MarcarTodos reads that
        // title to decide whether to mark or to clear.
        GradeAntecipar->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
        MostraContadores();
        StatusAntecipar->Panels(2)->SetText(QStringLiteral("Nº de Títulos: ")
                                            + QString::number(QueryAntecipar.RecordCount()));
        BtnAntecipar->SetEnabled(!QueryAntecipar.IsEmpty());
    });
}

void TFormAntTit::SelecionarAntecipados()
{
    static const char *const datas[] = {"docdlan", "docdvenc", "docantecipdt"};
    MostraColunas(true);
    kv::ComAviso([&] {
        QVariantList valores{CodigoEmpresa};
        // Here the fee is docv times the stored rate over 100 and the days are the due date less
        // the advance date; for example docv 1000 at 1.5 gives a fee of 15.
        QString sql = QStringLiteral(
            "select docempparcod, doccod, cast(docdlan as date) as docdlan, doc_notafiscal, docparc, cast(docdvenc as "
            "date) as docdvenc, cast(docantecipdt as date) as docantecipdt, cast(docdvenc as date) - cast(docantecipdt "
            "as date) as numdiasantecip, docv, doctaxaantecip, docv * doctaxaantecip / 100 as vltaxaantecip, "
            "coalesce(tctaxacartao, 0) as doctaxacartao, docv * coalesce(tctaxacartao, 0) / 100 as vltaxacartao, docv "
            "- (docv * coalesce(doctaxaantecip, 0) / 100 + docv * coalesce(tctaxacartao, 0) / 100) as vlliq, "
            "doctccod, tcdes, docnum, docbancod, docag, doccc, docdevparcod, pardes, cast(docobs as varchar(254)) as "
            "docobs");
        sql += QString::fromLatin1(kJuncoes) + QStringLiteral(" and docsta = 'AN'");
        sql += condicoes(FAntecipados, datas, valores);
        kv::AbreComValores(QueryAntecipados, sql, valores);
        StatusAntecipados->Panels(0)->SetText(QStringLiteral("Nº de Títulos: ")
                                              + QString::number(QueryAntecipados.RecordCount()));
    });
}

void TFormAntTit::MarcarLinha()
{
    if (!QueryAntecipar.Active() || QueryAntecipar.IsEmpty())
        return;
    kv::AlternaMarca(QueryAntecipar, QString());
    MostraContadores();
}

void TFormAntTit::MarcarTodos()
{
    if (!QueryAntecipar.Active() || QueryAntecipar.IsEmpty())
        return;
    TColumn *coluna = GradeAntecipar->Columns(0);
    // The mark column's title remembers the last choice: a title other than X marks every row and
    // sets X, while X clears every row and resets the title.
    const bool marcar = coluna->Title()->Caption() != QLatin1String("X");
    coluna->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    TField *marca = QueryAntecipar.FieldByName(QStringLiteral("check"));
    // Each row is edited and posted in turn, which changes only the cache; the cursor goes back to
    // the first row afterwards.
    for (QueryAntecipar.First(); !QueryAntecipar.Eof(); QueryAntecipar.Next()) {
        QueryAntecipar.Edit();
        marca->SetAsString(marcar ? QStringLiteral("X") : QString());
        QueryAntecipar.Post();
    }
    QueryAntecipar.First();
    MostraContadores();
}

void TFormAntTit::AtribuirMesmoValor()
{
    kv::ComAviso([&] {
        // The counters are refreshed only when kv::AtribuirMesmoValorMarcados reports a change.
        if (kv::AtribuirMesmoValorMarcados(GradeAntecipar, QueryAntecipar, StatusBarForm->Panels(1)))
            MostraContadores();
    });
}

void TFormAntTit::RecalcularLinha()
{
    // Runs from the OnChange of the advance date and of both rates on the current row, and writes
    // that row's days, fees and net value.
    const auto campo = [this](const char *c) { return QueryAntecipar.FieldByName(QString::fromLatin1(c)); };
    const kv::Decimal valor = campo("docv")->AsDecimal();
    // Parameters: :0 card rate and :1 value give the card fee; :2 value, :3 advance rate, :4
    // advance date, :5 due date and :6 the kind go to f_calcular_juros. The row read back holds
    // days, interest and card fee.
    const QVariantList r =
        RetornaValor(QStringLiteral("select fcalcjurosnumdias, fcalcjurosvljuros, f_arredonda(cast(:0 as numeric) * "
                                    "cast(:1 as numeric) / 100, 2) from f_calcular_juros(cast(:2 as numeric), "
                                    "cast(:3 as numeric), cast(:4 as date), cast(:5 as date), cast(:6 as text))"),
                     QVariantList{campo("doctaxacartao")->AsDecimal().toString(10), valor.toString(10),
                                  valor.toString(10), campo("doctaxaantecip")->AsDecimal().toString(10),
                                  campo("docantecipdt")->AsDateTime().date(), campo("docdvenc")->AsDateTime().date(),
                                  RGTipoCalculo->ItemIndex() == 1 ? QStringLiteral("S") : QStringLiteral("C")})
            .toList();
    // A column that does not convert to a decimal aborts with a message before any field of the
    // row is written.
    const auto decimal = [&r](int i) {
        kv::Decimal d;
        if (!kv::Decimal::fromVariant(r.value(i), &d))
            throw Exception(QStringLiteral("Não foi possível calcular a taxa de antecipação."));
        return d;
    };
    const kv::Decimal taxa = decimal(1);
    const kv::Decimal taxaCartao = decimal(2);
    campo("numdias")->SetAsInteger(r.value(0).toInt());
    campo("vltaxa")->SetAsDecimal(taxa);
    campo("vltaxacartao")->SetAsDecimal(taxaCartao);
    // For docv 1000 and a card rate of 2.5 the card fee is 25.00; if the function gives 30.00 of
    // interest, vlliq is 1000 - 30 - 25 = 945.
    campo("vlliq")->SetAsDecimal(valor - taxa - taxaCartao);
}

void TFormAntTit::MostraContadores()
{
    // Counts the marks with ValueAt over record numbers 1..RecordCount, which leaves the grid's
    // cursor where it is.
    int marcados = 0;
    const TField *marca = QueryAntecipar.FieldByName(QStringLiteral("check"));
    for (int r = 1; r <= QueryAntecipar.RecordCount(); ++r)
        marcados += QueryAntecipar.ValueAt(r, marca).toString() == QLatin1String("X") ? 1 : 0;
    StatusAntecipar->Panels(0)->SetText(QStringLiteral("Nº títulos selecionados: ") + QString::number(marcados));
    StatusAntecipar->Panels(1)->SetText(QStringLiteral("Total títulos selecionados: ")
                                        + kv::SomaMarcados(QueryAntecipar, "docv").format(u"#,#0.00"));
    // The advance fee of the marked rows has its own panel, so that marking
    // every row no longer hides the number of titles listed.
    StatusAntecipar->Panels(3)->SetText(QStringLiteral("Total taxa antecipação selecionados: ")
                                        + kv::SomaMarcados(QueryAntecipar, "vltaxa").format(u"#,#0.00"));
}

void TFormAntTit::Antecipar()
{
    if (!QueryAntecipar.Active())
        return;
    // Only rows whose mark is exactly X are taken, each carrying the values the row shows,
    // including the fees already calculated.
    std::vector<kv::TituloAntecipado> titulos;
    for (QueryAntecipar.First(); !QueryAntecipar.Eof(); QueryAntecipar.Next()) {
        if (QueryAntecipar.FieldByName(QStringLiteral("check"))->AsString() != QLatin1String("X"))
            continue;
        const auto campo = [this](const char *c) { return QueryAntecipar.FieldByName(QString::fromLatin1(c)); };
        kv::TituloAntecipado t;
        t.Documento = campo("doccod")->AsInteger();
        t.Empresa = campo("docempparcod")->AsInteger();
        t.Valor = campo("docv")->AsDecimal();
        t.TaxaMensal = campo("doctaxaantecip")->AsDecimal();
        t.TaxaCartao = campo("doctaxacartao")->AsDecimal();
        t.DataAntecipacao = campo("docantecipdt")->AsDateTime().date();
        t.Numero = campo("docnum")->AsString();
        t.Cobranca = campo("doctccod")->AsInteger();
        t.Conta = campo("doc_conta_id")->AsInteger();
        t.CentroCusto = campo("doc_cc_id")->AsInteger();
        t.Taxas.Dias = campo("numdias")->AsInteger();
        t.Taxas.Taxa = campo("vltaxa")->AsDecimal();
        t.Taxas.TaxaCartao = campo("vltaxacartao")->AsDecimal();
        t.Taxas.Liquido = campo("vlliq")->AsDecimal();
        titulos.push_back(t);
    }
    const auto tipoTitulo = tipo(FAntecipar);
    try {
        // With no register code, 0 is passed on.
        const int caixa = kv::CodigoDoFiltro(EditCaixa->Text(), QStringLiteral("Caixa")).value_or(0);
        // The configuration is checked before the empty check, so its message can come first even
        // when nothing is marked.
        kv::ConfiguracaoDaAntecipacao(tipoTitulo, caixa, titulos);
        if (titulos.empty()) {
            Mensagem(QStringLiteral("Selecione ao menos um Título."), 8);
            return;
        }
        // The user confirms before anything is written.
        if (Mensagem(QStringLiteral("Deseja antecipar os títulos selecionados?"), 16) != 6)
            return;
        kv::AntecipaTitulos(titulos, tipoTitulo, caixa, FuncionarioUsuario().toInt(), RelogioEstacao);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 8);
        return;
    }
    SelecionarAAntecipar();
}

void TFormAntTit::Imprimir(bool antecipados)
{
    // Printing takes the tab's filters as typed, including the Nosso Número text and the raw code
    // texts, not the SQL that condicoes builds.
    const Filtros &f = antecipados ? FAntecipados : FAntecipar;
    kv::ImpressaoAntecipacao i;
    i.Antecipados = antecipados;
    i.Tipo = tipo(f);
    i.QualquerData = f.CheckQualquerData->Checked();
    i.TipoData = f.RGData->ItemIndex();
    i.De = f.DTP1->Date();
    i.Ate = f.DTP2->Date();
    i.Empresa = CodigoEmpresa;
    i.NotaFiscal = f.EditNF->Text();
    i.Documento = f.EditDoc->Text();
    i.NossoNumero = f.EditNN->Text();
    i.Cliente = f.EditCli->Text();
    i.GrupoCliente = f.EditGrupo->Text();
    i.Cobranca = f.EditTC->Text();
    kv::ComAviso([&] { kv::ImprimeAntecipacao(i); });
}

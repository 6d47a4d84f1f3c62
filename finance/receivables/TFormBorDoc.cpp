/*
 * Runs the bordereau screen in two states held by m_inserindo: browsing, where a saved bordereau
 * is loaded by code, searched, printed or deleted, and entering, where the filter panel lists
 * documents of CodigoEmpresa not yet in any bordereau and the user marks the ones to include.
 * MostraBordero is the one path that reloads QueryBordero and QueryDoc, then refreshes the totals
 * bar and the enabled buttons and edits through habilita. Marks live in QueryDoc's "check" column
 * as "X"; saving collects those rows and hands them to kv::GravaBordero, then shows the new code.
 * Novo must run before Selecionar, marking or Gravar do anything.
 */
#include "finance/receivables/TFormBorDoc.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/BorderoDocumentos.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

using kv::Decimal;

// Cleared by the destructor when this instance is destroyed, so it never points at a destroyed
// form.
TFormBorDoc *FormBorDoc = nullptr;

namespace {

// Resolves a code to a name only for partners joined to rca or mot; the union keeps one row when a
// partner is in both. tbGravarClick uses the same statement as its existence check.
const char *const kResponsavelPorCodigo =
    "select pardes as Descrição from (      select parcod,pardes      from par           join rca on parcod = "
    "rcaparcod     union     select parcod,pardes      from par           join mot on parcod = motparcod ) as t "
    "where parcod=:0";
// The search side of the same lookup: matches by name with like and returns code and name, ordered
// by name.
const char *const kResponsavelBusca =
    "select parcod as Código,pardes as Descrição from (select parcod,pardes from par join rca on parcod = rcaparcod "
    "union select parcod,pardes from par join mot on parcod = motparcod) as t where pardes like :0 order by "
    "Descrição";

// The columns both document lists show.
const char *const kColunasBordero =
    "select docdevparcod,pardes,parfone,doccod,cast('' as char(1)) as check,doctipo,docsta,docdvenc,docv,docnum,"
    "doctccod,docbancod,docdescb,docjurosb,docnn,docdesc,docjuros,docdpag,docdbai,docag,doccc,cast(docobs as "
    "varchar(254)) as docobs,cast(docdlan as date) as docdlan,docdsta,docfunparcod,doc_conta_id,doc_notafiscal,"
    "cast((docv-coalesce(docdescb,0)+coalesce(docjurosb,0)) as float) as valor_pag,tctdoc as cob, tcdes as cobranca,bandes as banco,"
    "conta_descricao as conta,(case when docdpag is null then case when cast(now() as date)-cast(docdvenc as date) "
    "<0 then 0 else cast(now() as date)-cast(docdvenc as date) end else cast(docdpag as date)-cast(docdvenc as date) "
    "end) as dias_atraso,docobsbol,cast((select pardes from par where parcod = docrcaparcod) as varchar(254)) as vend "
    "from doc join tc on doctccod=tccod join conta on doc_conta_id = conta_id left join ban on docbancod=bancod left "
    "join par on docdevparcod=parcod ";

} // namespace

// Every control is built in code here and its events bound to lambdas that forward to the member
// handlers.
TFormBorDoc::TFormBorDoc(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormBorDoc"));
    SetCaption(QStringLiteral("Borderô de Documentos"));
    SetKeyPreview(true);
    resize(1150, 700);
    kv::PainelTituloEm(this, QStringLiteral("BORDERÔ DE DOCUMENTOS[v14.07.01.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbExcluir = new TToolButton(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"));
    tbBuscar = new TToolButton(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *dados = new TGroupBox(this, QStringLiteral("Dados do Borderô"));
    dados->SetAlign(alTop);
    dados->SetHeight(60);
    PanelCodigo = new TPanel(dados, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 20, 150, 26);
    // The lookup object is stored only in the local resp, so the form keeps no pointer to it.
    kv::CodigoBusca resp = kv::CodigoComBusca(dados, "DBEdit1", "Destinatário", 170, 8);
    DBEdit1 = resp.codigo;
    DBEdit1->setMaxLength(9);
    EditRCADes = resp.descricao;
    EditRCADes->setObjectName(QStringLiteral("EditRCADes"));
    bbRCA = resp.botao;
    resp.lookup = new TCriadorLookup(DBEdit1, {EditRCADes}, bbRCA,
                                     ProvedorSQL(QString::fromUtf8(kResponsavelPorCodigo),
                                                 QString::fromUtf8(kResponsavelBusca)));
    DBEdit3 = kv::TextoFiltroEm(dados, "DBEdit3", "Obs:.", 700, 8, 400);
    DBEdit3->setMaxLength(254);

    PanelFiltros = new TGroupBox(this, QStringLiteral("Documentos a Entregar"));
    PanelFiltros->SetName(QStringLiteral("PanelFiltros"));
    PanelFiltros->SetAlign(alTop);
    PanelFiltros->SetHeight(110);
    ComboData = new TComboBox(PanelFiltros);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    // Index 1 makes the due date the default period column; bbSelClick maps index 0 to docdlan and
    // any other to docdvenc.
    ComboData->SetItemIndex(1);
    ComboData->SetBounds(8, 24, 120, 22);
    DTPVenc1 = kv::DataEm(PanelFiltros, "DTPVenc1", 134, 24);
    DTPVenc2 = kv::DataEm(PanelFiltros, "DTPVenc2", 252, 24);
    CheckQData = kv::CaixaEm(PanelFiltros, "CheckQData", "Qualquer Data", 372, 26, 120);
    const kv::CodigoBusca tc = kv::CodigoComLookup(
        PanelFiltros, "EditTCCod", "Tipo de cobrança", 500, 8,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")));
    EditTCCod = tc.codigo;
    EditTCCod->setMaxLength(3);
    EditTCDes = tc.descricao;
    const kv::CodigoBusca dev = kv::CodigoComLookup(
        PanelFiltros, "EditDev", "Cliente", 800, 8,
        ProvedorSQL(QStringLiteral("select pardes from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Razão, parcnpjcpf as CNPJCPF from par where "
                                   "pardes like :0 order by Razão;")));
    EditDev = dev.codigo;
    EditDevDes = dev.descricao;
    EditDoc = kv::TextoFiltroEm(PanelFiltros, "EditDoc", "Doc/Cheque", 8, 56, 100);
    EditNF = kv::TextoFiltroEm(PanelFiltros, "EditNF", "N.Fiscal", 116, 56, 100);
    Editnn = kv::TextoFiltroEm(PanelFiltros, "Editnn", "N.Número", 224, 56, 100);
    EditValorAb = kv::TextoFiltroEm(PanelFiltros, "EditValorAb", "Valor", 332, 56, 90);
    ComboBoxSituacao = new TComboBox(PanelFiltros);
    ComboBoxSituacao->SetName(QStringLiteral("ComboBoxSituacao"));
    ComboBoxSituacao->SetItems({QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                                QStringLiteral("Aguardando Compensação"), QStringLiteral("Antecipados"),
                                QStringLiteral("Devolvidos Reapresentáveis")});
    ComboBoxSituacao->SetItemIndex(0);
    ComboBoxSituacao->SetBounds(440, 72, 200, 22);
    bbSel = new TButton(PanelFiltros, QStringLiteral("&Selecionar"));
    bbSel->move(1000, 60);
    kv::LegendaSituacaoBaixa(this);

    QueryBordero.SetName(QStringLiteral("QueryBordero"));
    QueryBordero.SetDatabase(vuzov);
    DsBordero.SetDataSet(&QueryBordero);
    // :0 is bound by MostraBordero; codigoAtual reads bordcod from whatever row this returns and
    // gives 0 when there is none.
    QueryBordero.SQL.SetText(QStringLiteral("select * from bordero where bordcod = :0"));
    // The list is never written back: only its marks change.
    kv::PreparaListaMarcacao(QueryDoc, DsDoc, "QueryDoc");
    // Column 0 is the mark column; MostraBordero and bbSelClick reset its title to a blank.
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
                          {{"check", " "},           {"docdvenc", "Dt.Venc"},     {"docdevparcod", "Cod.Parceiro"},
                           {"pardes", "Parceiro"},   {"cob", "Cob"},              {"doc_notafiscal", "N.Fiscal"},
                           {"docnum", "Doc/Cheque"}, {"docv", "Valor"},           {"dias_atraso", "Dias_Atraso"},
                           {"cobranca", "Cobrança"}, {"vend", "Vendedor"},        {"docnn", "N.Número"},
                           {"docsta", "Sta"},        {"docdesc", "Desc"},         {"docjuros", "Juros"}});
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    // Double click toggles one row's mark, the title click runs MarcarTodos; the last two hooks
    // are left empty.
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { DBGrid1DblClick(nullptr); }, [this] { MarcarTodos(); }, [] {}, {});
    // Each row is coloured by its docsta; a record number of 0 or a closed QueryDoc draws in
    // black.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const int linha = DBGrid1->DrawingRecNo();
        DesenhaCelula(DBGrid1,
                      QueryDoc.Active() && linha > 0
                          ? kv::CorSituacaoBaixa(
                                QueryDoc.ValueAt(linha, QueryDoc.FieldByName(QStringLiteral("docsta"))).toString())
                          : clBlack,
                      r, this, s, c);
    };
    // Six panels, filled by totais as three label and value pairs.
    StatusLanc = kv::BarraEstadoEm(this, {120, 50, 180, 100, 220, 100});

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(54); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbSel->OnClick = [this](TObject *s) { bbSelClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Esc while entering is consumed (the key set to 0 so TeclaForm never sees it) and only when
    // Mensagem returns 6 is the entry dropped and the empty screen reloaded; any other key, and
    // Esc while browsing, goes to TeclaForm.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE && m_inserindo) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
                m_inserindo = false;
                MostraBordero(0);
            }
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
}

TFormBorDoc::~TFormBorDoc()
{
    if (FormBorDoc == this)
        FormBorDoc = nullptr;
}

void TFormBorDoc::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The period starts on the server's date, not the local clock.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    // Fills the privilege flags that habilita reads for Novo and Excluir.
    VerificaPrivilegios(m_incluir, m_alterar, m_excluir);
    // The screen opens with nothing loaded (code 0).
    kv::ComAviso([this] { MostraBordero(0); });
}

int TFormBorDoc::codigoAtual() const
{
    // 0 stands for no bordereau whether QueryBordero is closed or returned no row.
    return QueryBordero.Active() && !QueryBordero.IsEmpty()
               ? QueryBordero.FieldByName(QStringLiteral("bordcod"))->AsInteger()
               : 0;
}

// Derives every enable from three values: entering, privileges, and whether a bordereau is loaded.
// Entering: only Gravar, the filters and the responsible's edits are active. Browsing bordereau 12
// with all privileges: Novo, Excluir, Buscar and Imprimir are active, the edits read-only and
// greyed.
void TFormBorDoc::habilita()
{
    const bool mostra = codigoAtual() > 0;
    tbNovo->SetEnabled(!m_inserindo && m_incluir);
    tbGravar->SetEnabled(m_inserindo);
    tbExcluir->SetEnabled(!m_inserindo && mostra && m_excluir);
    tbBuscar->SetEnabled(!m_inserindo);
    tbImprimir->SetEnabled(!m_inserindo && mostra);
    PanelFiltros->SetEnabled(m_inserindo);
    bbRCA->SetEnabled(m_inserindo);
    DBEdit1->SetReadOnly(!m_inserindo);
    DBEdit3->SetReadOnly(!m_inserindo);
    for (TEdit *e : {static_cast<TEdit *>(DBEdit1), DBEdit3})
        e->SetColor(m_inserindo ? clWindow : clBtnFace);
}

void TFormBorDoc::totais()
{
    // Counts rows whose mark is exactly "X", walking records 1 to RecordCount.
    int marcados = 0;
    if (QueryDoc.Active()) {
        const TField *marca = QueryDoc.FieldByName(QStringLiteral("check"));
        for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
            marcados += QueryDoc.ValueAt(r, marca).toString() == QLatin1String("X") ? 1 : 0;
    }
    // Sums come from the marked rows as Decimal; a closed query gives an empty Decimal.
    const auto soma = [this](const char *c) {
        return QueryDoc.Active() ? kv::SomaMarcados(QueryDoc, c) : Decimal();
    };
    StatusLanc->Panels(0)->SetText(QStringLiteral("Doc selecionados"));
    StatusLanc->Panels(1)->SetText(QString::number(marcados));
    StatusLanc->Panels(2)->SetText(QStringLiteral("Valor Total Doc selecionados"));
    StatusLanc->Panels(3)->SetText(soma("docv").format(u"#,#0.00"));
    StatusLanc->Panels(4)->SetText(QStringLiteral("Valor Total Pago Doc selecionados"));
    StatusLanc->Panels(5)->SetText(soma("valor_pag").format(u"#,#0.00"));
}

void TFormBorDoc::MostraBordero(int codigo)
{
    QueryBordero.Close();
    // Code 0 is a valid request: it clears the screen for a new entry or after a deletion.
    QueryBordero.Params[0].SetValue(codigo);
    AbreTabela(&QueryBordero);
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QString::number(codigo));
    // With code 0 the edits are blanked instead of read from an empty result.
    DBEdit1->SetText(codigo > 0 ? QueryBordero.FieldByName(QStringLiteral("bordrespparcod"))->AsString() : QString());
    DBEdit3->SetText(codigo > 0 ? QueryBordero.FieldByName(QStringLiteral("bordobs"))->AsString() : QString());
    // The responsible's name comes from a separate query on the same bordereau code.
    EditRCADes->SetText(codigo > 0 ? RetornaValor(QStringLiteral("Select (select pardes from par where "
                                                                 "parcod=bordrespparcod) as rca From bordero Where "
                                                                 "bordcod = :0 "),
                                                  codigo)
                                         .toString()
                                   : QString());
    // A bordereau shows its documents whatever their company and status.
    kv::AbreComValores(QueryDoc,
                       QString::fromLatin1(kColunasBordero)
                           + QStringLiteral("where docbordcod = :0 order by docdvenc,docnum,doccod"),
                       {codigo > 0 ? codigo : -1});
    // QueryDoc was opened above with code 0 turned into -1: documents outside any bordereau carry
    // docbordcod 0, as bbSelClick's filter shows, so an empty screen lists none of them.
    QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    // kv::MarcaTodosDaLista is given this column in MarcarTodos, so each reload puts back the
    // blank title.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    totais();
    habilita();
}

void TFormBorDoc::tbNovoClick(TObject *)
{
    // Reloading first empties both lists and runs habilita while still browsing; only then is the
    // entering state set and habilita run again, so the order of these steps matters.
    kv::ComAviso([this] { MostraBordero(0); });
    m_inserindo = true;
    DBEdit1->SetText(QString());
    EditRCADes->SetText(QString());
    DBEdit3->SetText(QString());
    habilita();
    DBEdit1->SetFocus();
}

void TFormBorDoc::bbSelClick(TObject *)
{
    // Selection only feeds a new bordereau, so it does nothing while browsing.
    if (!m_inserindo)
        return;
    kv::ComAviso([this] {
        // valores starts with CodigoEmpresa so the fixed text can use :0; each filter helper
        // appends its own values, taking the next numbers.
        QVariantList valores{CodigoEmpresa};
        QString sql = QString::fromLatin1(kColunasBordero) + QStringLiteral("where ")
                      + (Modo == kv::LadoReceber ? QStringLiteral("doctipo in ('CRC','CRO')")
                                                 : QStringLiteral("doctipo in ('CPF','CPO')"))
                      + QStringLiteral(" and docempparcod = :0 and docdbai is null and docbordcod = 0");
        // "Todos os Títulos" are the open ones: a settled document is listed
        // only under its own situation.
        static const char *const situacoes[] = {" and docsta not in ('EX','RN','DD') and not f_doc_baixado(docsta)",
                                                " and docsta in ('LA')", " and docsta in ('AC')",
                                                " and docsta in ('AN')", " and docsta in ('DR')"};
        // qBound keeps an index of -1 (nothing chosen) at 0 and anything past the list at 4.
        sql += QLatin1String(situacoes[qBound(0, ComboBoxSituacao->ItemIndex(), 4)]);
        // With "Qualquer Data" checked no period condition is added at all.
        if (!CheckQData->Checked())
            sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DTPVenc1->Date(),
                                       DTPVenc2->Date(), valores);
        // An empty code adds no condition; a code adds an equality bound through valores.
        if (const auto c = kv::CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de cobrança")))
            sql += QStringLiteral(" and doctccod=") + kv::ParametroSQL(valores, *c);
        if (const auto c = kv::CodigoDoFiltro(EditDev->Text(), QStringLiteral("Cliente")))
            sql += QStringLiteral(" and docdevparcod=") + kv::ParametroSQL(valores, *c);
        // The five text slots are document number, invoice and nosso número; the last two are left
        // empty here.
        sql += kv::CondicoesTextos({EditDoc->Text(), EditNF->Text(), Editnn->Text(), {}, {}}, valores);
        sql += kv::CondicaoValorTexto(EditValorAb->Text(), valores);
        sql += QStringLiteral(" order by docdvenc,docnum,doccod");
        kv::AbreComValores(QueryDoc, sql, valores);
        QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    });
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    // The grid accepts marking only when something was listed.
    DBGrid1->SetReadOnly(!QueryDoc.Active() || QueryDoc.IsEmpty());
    totais();
}

void TFormBorDoc::DBGrid1DblClick(TObject *)
{
    // Marks change only while entering and on a listed row.
    if (!m_inserindo || !QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // A document with no account (doc_conta_id 0 or less) can never be marked, here or through
    // MarcarTodos.
    if (QueryDoc.FieldByName(QStringLiteral("doc_conta_id"))->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Esse documento não possui uma conta."), 4);
        return;
    }
    kv::AlternaMarca(QueryDoc);
    totais();
}

void TFormBorDoc::MarcarTodos()
{
    if (!m_inserindo || !QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // The predicate skips rows without an account, the same rule as the double click.
    kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0), [](const TDataSet &l) {
        return l.FieldByName(QStringLiteral("doc_conta_id"))->AsInteger() > 0;
    });
    totais();
}

void TFormBorDoc::tbGravarClick(TObject *)
{
    if (!m_inserindo)
        return;
    // The responsible is optional; when typed it must resolve through kResponsavelPorCodigo.
    // Non-numeric text converts to 0, so "abc" is checked as code 0.
    const QString responsavel = DBEdit1->Text().trimmed();
    if (!responsavel.isEmpty()
        && !ExisteRegistro(QString::fromUtf8(kResponsavelPorCodigo), responsavel.toLongLong())) {
        Mensagem(QStringLiteral("Código \"Funcionario\" inexistente!"), 4);
        DBEdit1->SetFocus();
        return;
    }
    // Each marked row is sent with its code and its trimmed status.
    std::vector<kv::DocumentoBordero> documentos;
    if (QueryDoc.Active()) {
        const auto v = [this](int r, const char *c) { return QueryDoc.ValueAt(r, QueryDoc.FieldByName(QString::fromLatin1(c))); };
        for (int r = 1; r <= QueryDoc.RecordCount(); ++r)
            if (v(r, "check").toString() == QLatin1String("X"))
                documentos.push_back({v(r, "doccod").toInt(), v(r, "docsta").toString().trimmed()});
    }
    // A bordereau with no documents is refused before anything is written.
    if (documentos.empty()) {
        Mensagem(QStringLiteral("Selecione pelo menos um documento!"), 4);
        return;
    }
    int codigo = 0;
    try {
        // An empty responsible is sent as 0.
        codigo = kv::GravaBordero(responsavel.toInt(), DBEdit3->Text().trimmed(), documentos);
    } catch (const Exception &e) {
        // Nothing was kept: the bordereau stays being entered, marks and all.
        Mensagem(e.Message(), 4);
        return;
    }
    // Leaving the entry state before reloading lets habilita show the saved bordereau in browse
    // mode.
    m_inserindo = false;
    kv::ComAviso([&] { MostraBordero(codigo); });
}

void TFormBorDoc::tbBuscarClick(TObject *)
{
    if (m_inserindo)
        return;
    // When Pesquisa returns false nothing changes; otherwise the bordereau now current in
    // QueryBordero is reloaded with its documents.
    if (!Pesquisa(kv::SqlBuscaBordero(), &DsBordero, nullptr, false))
        return;
    kv::ComAviso([this] { MostraBordero(codigoAtual()); });
}

void TFormBorDoc::tbExcluirClick(TObject *)
{
    const int codigo = codigoAtual();
    // Deletion needs a loaded bordereau and is ignored while entering.
    if (m_inserindo || codigo <= 0)
        return;
    // Only a return of 6 from the confirmation goes on.
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esse borderô?"), 1) != 6)
        return;
    try {
        kv::ExcluiBordero(codigo);
    } catch (const Exception &e) {
        Mensagem(QStringLiteral("Houve um problema com a exclusão desse borderô!") + e.Message(), 8);
        return;
    }
    // Reloads the same code, so the screen shows whatever remains under it after the deletion.
    kv::ComAviso([&] { MostraBordero(codigo); });
    Mensagem(QStringLiteral("Borderô excluido com sucesso!"), 8);
}

void TFormBorDoc::tbImprimirClick(TObject *)
{
    // Disabled while printing; habilita at the end enables it again only when browsing with a
    // bordereau loaded.
    tbImprimir->SetEnabled(false);
    const int codigo = codigoAtual();
    if (codigo <= 0)
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
    else
        kv::ComAviso([&] { kv::ImprimeBordero(codigo, EditRCADes->Text(), &QueryBordero, &QueryDoc); });
    habilita();
}

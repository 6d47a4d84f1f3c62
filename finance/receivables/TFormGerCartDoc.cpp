/*
 * Moves open financial documents into a chosen portfolio (carteira). The constructor builds a
 * destination combo, a filter group with code lookups and a situation combo, and a read-only grid
 * whose rows are marked by double-click or mark-all. FormShow fills the destination combo from the
 * carteiras table. Selecionar turns the filters into a parameterized query over the current
 * company's documents, receivable or payable according to Modo. tbGravarClick gathers the marked
 * rows, requires a destination and a confirmation, sends them with kv::EnviaParaCarteira and
 * reloads when that succeeds. Rows without an account appear in the list but can never be marked.
 */
#include "finance/receivables/TFormGerCartDoc.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/receivables/CarteiraDocumentos.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormGerCartDoc *FormGerCartDoc = nullptr;

namespace {

// Builds a named combo with the given items, starting index and position, always 22 pixels high.
TComboBox *comboGer(QWidget *pai, const char *nome, const QStringList &itens, int indice, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetItems(itens);
    c->SetItemIndex(indice);
    c->SetBounds(x, y, largura, 22);
    return c;
}

// True only when the row's doc_conta_id is above zero; a null id reads as 0, so both null and 0
// give false.
bool temConta(const TDataSet &ds, int linha)
{
    return ds.ValueAt(linha, ds.FieldByName(QStringLiteral("doc_conta_id"))).toInt() > 0;
}

} // namespace

TFormGerCartDoc::TFormGerCartDoc(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormGerCartDoc"));
    SetCaption(QStringLiteral("Gerenciamento de Carteira de Documentos"));
    SetKeyPreview(true);
    resize(1150, 700);
    kv::PainelTituloEm(this, QStringLiteral("GERENCIAMENTO DE CARTEIRA DE DOCUMENTOS"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    // Starts disabled; Selecionar enables it whenever its query returns rows.
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                               QStringLiteral("Baixa Parcelas Efetivadas"));
    tbGravar->SetEnabled(false);
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *envio = new TGroupBox(this, QStringLiteral("Enviar para"));
    envio->SetAlign(alTop);
    envio->SetHeight(52);
    kv::RotuloEm(envio, "Carteira", 8, 20);
    // Empty here; FormShow refills it from carteiras each time the form is shown.
    ComboCarteiras = comboGer(envio, "ComboCarteiras", {}, -1, 70, 18, 300);

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(150);
    DTPVenc1 = kv::DataEm(filtro, "DTPVenc1", 8, 24);
    DTPVenc2 = kv::DataEm(filtro, "DTPVenc2", 126, 24);
    CheckQData = kv::CaixaEm(filtro, "CheckQData", "Qualquer Data", 246, 26, 120);
    // Index 0 filters on docdlan and any other index on docdvenc; it starts on the due date.
    ComboData = comboGer(filtro, "ComboData", {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")}, 1,
                         8, 52, 150);
    EditDoc = kv::TextoFiltroEm(filtro, "EditDoc", "Doc/Cheque", 370, 8, 100);
    EditNF = kv::TextoFiltroEm(filtro, "EditNF", "N.Fiscal", 478, 8, 100);
    // The first SQL resolves a typed code to its description, and the second lists matches for a
    // search text.
    const kv::CodigoBusca tc = kv::CodigoComLookup(
        filtro, "EditTCCod", "Tipo de cobrança", 586, 8,
        ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                    QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes")));
    EditTCCod = tc.codigo;
    EditTCDes = tc.descricao;
    kv::CodigoBusca dev = kv::CodigoComBusca(filtro, "EditDev", "Devedor", 370, 56);
    EditDev = dev.codigo;
    EditDevDes = dev.descricao;
    EditFan = kv::CaixaDescricao(filtro, "EditFan", 740, 72, 180);
    // The debtor lookup fills both the name box and the trade-name box from a single par query.
    dev.lookup = new TCriadorLookup(
        EditDev, {EditDevDes, EditFan}, dev.botao,
        ProvedorSQL(QStringLiteral("select parfan,pardes from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,parfan as Fantasia,pardes as Razão, parcnpjcpf as CNPJCPF "
                                   "from par where pardes like :0 order by Razão;")));
    // The item order matches the situacoes table in Selecionar, index for index.
    ComboBoxSituacao = comboGer(filtro, "ComboBoxSituacao",
                                {QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                                 QStringLiteral("Aguardando Compensação"), QStringLiteral("Antecipados"),
                                 QStringLiteral("Devolvidos Reapresentáveis"), QStringLiteral("Em Custódia")},
                                0, 8, 100, 200);
    Editnn = kv::TextoFiltroEm(filtro, "Editnn", "N.Número", 220, 84, 100);
    EditValorAb = kv::TextoFiltroEm(filtro, "EditValorAb", "Valor", 328, 104, 90);
    EditObs = kv::TextoFiltroEm(filtro, "EditObs", "Obs.", 426, 104, 140);
    EditObsBoleto = kv::TextoFiltroEm(filtro, "EditObsBoleto", "Obs. Boleto", 574, 104, 140);
    const kv::CodigoBusca cart = kv::CodigoComLookup(
        filtro, "EditCart", "Carteira", 722, 104,
        ProvedorSQL(QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0"),
                    QStringLiteral("select cart_codigo,cart_descricao from carteiras where cart_descricao like :0 "
                                   "order by cart_descricao")));
    EditCart = cart.codigo;
    EditCartDes = cart.descricao;
    kv::LegendaSituacaoBaixa(this);

    kv::PreparaListaMarcacao(QueryDoc, DsDoc, "QueryDoc");
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
                          {{"check", " "},           {"doctipo", "Tipo"},          {"docdlan", "Dt.Emissão"},
                           {"docdvenc", "Dt.Venc"},  {"pardes", "Parceiro"},       {"cob", "Cob"},
                           {"doc_notafiscal", "N.Fiscal"}, {"docnum", "Doc/Cheque"}, {"docv", "Valor"},
                           {"docdescb", "Desc.B"},   {"docjurosb", "Juros.B"},     {"valor_pag", "Valor Pag"},
                           {"docdpag", "Dt.Pag"},    {"dias_atraso", "Dias_Atraso"}, {"docbancod", "Cod.Banco"},
                           {"banco", "Banco"},       {"docag", "Agência"},         {"doccc", "C.Corr"},
                           {"doc_conta_id", "Cod.Conta"}, {"conta", "Conta"},      {"doctccod", "Cod.Cob"},
                           {"cobranca", "Cobrança"}, {"vend", "Vendedor"},         {"docnn", "N.Número"},
                           {"doccod", "Cod.Doc"},    {"docsta", "Sta"},            {"docdsta", "Dt.Sta"},
                           {"docdesc", "Desc"},      {"docjuros", "Juros"},        {"docdbai", "Dt.Baixa"},
                           {"docdevparcod", "Cod.Parceiro"}, {"docobs", "Observação"}, {"docfunparcod", "Cod.Func"},
                           {"docobsbol", "Obs. Boleto"}});
    DBGrid1->SetAlign(alClient);
    // No direct editing: marks change only through the handlers wired below.
    DBGrid1->SetReadOnly(true);
    kv::LigaGradeMarcacao(
        DBGrid1, [this] { DBGrid1DblClick(nullptr); }, [this] { MarcarTodos(); }, [] {}, {});
    // Colors each cell by its row's docsta through CorSituacaoBaixa. Rows numbered 0 or below, and
    // every row while the query is inactive, are drawn in black.
    DBGrid1->OnDrawColumnCell = [this](TObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
        const int linha = DBGrid1->DrawingRecNo();
        DesenhaCelula(DBGrid1,
                      QueryDoc.Active() && linha > 0
                          ? kv::CorSituacaoBaixa(QueryDoc.ValueAt(linha, QueryDoc.FieldByName(QStringLiteral("docsta"))).toString())
                          : clBlack,
                      r, this, s, c);
    };
    // Panel 0 holds the counter label and panel 1 the number, both written by mostraContador.
    StatusLanc = kv::BarraEstadoEm(this, {220, 80});

    ToolButton3->OnClick = [this](TObject *) { kv::ComAviso([this] { Selecionar(); }); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // DesisteDaLista gets each key first, and TeclaForm handles it only when that returns false.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (!kv::DesisteDaLista(this, k, QueryDoc))
            TeclaForm(nullptr, k, nullptr, this);
    };
}

TFormGerCartDoc::~TFormGerCartDoc()
{
    if (FormGerCartDoc == this)
        FormGerCartDoc = nullptr;
}

void TFormGerCartDoc::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Modo chooses the caption here and the document types in Selecionar.
    SetCaption(Modo == kv::LadoReceber ? QStringLiteral("Gerenciamento de carteira de contas a Receber")
                                       : QStringLiteral("Gerenciamento de carteira de contas a Pagar"));
    QStringList carteiras;
    kv::ComAviso([&] {
        const auto q = AbreConsulta(QStringLiteral("select cart_codigo,cart_descricao from carteiras order by "
                                                   "cart_codigo"));
        // Each item is the code, a space, then the description; for example, code 3 with
        // description Cobrança gives "3 Cobrança". CarteiraEscolhida and tbGravarClick take the
        // code back from this text through CodigoDoItem.
        for (; !q->Eof(); q->Next())
            carteiras << q->FieldByName(QStringLiteral("cart_codigo"))->AsString() + QStringLiteral(" ")
                             + q->FieldByName(QStringLiteral("cart_descricao"))->AsString();
    });
    ComboCarteiras->SetItems(carteiras);
    // With no portfolios the combo has no selection, which CarteiraEscolhida then rejects.
    ComboCarteiras->SetItemIndex(carteiras.isEmpty() ? -1 : 0);
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    // Refreshes the counter for whatever list is currently loaded.
    mostraContador();
}

void TFormGerCartDoc::Selecionar()
{
    kv::ExigeJurosRecebiveis();
    // CodigoEmpresa binds :0, which limits the list to the session's company; every later
    // parameter is appended after it.
    QVariantList valores{CodigoEmpresa};
    // Documents without an account are listed too, so that it shows why
    // they cannot be marked.
    QString sql = QStringLiteral(
        "select docdevparcod,pardes,doccod,cast('' as char(1)) as check,doctipo, docsta,docdvenc,docv,docnum,"
        "doctccod,docbancod,docdescb,doc_cart_codigo, cast(0 as numeric(14,4)) as docjurosb, doc_notafiscal,"
        "cast(docv-docdescb as float) as valor_pag, docnn,docsit,docdsit, docdesc,docjuros,docdpag,docdbai,docag,"
        "doccc,cast(docobs as varchar(254)) as docobs, cast(docdlan as date) as docdlan,docdsta,docfunparcod,"
        "doc_conta_id, cast((docv-docdescb+f_calc_juros(docempparcod,docdvenc,docv,'J')) as float) as "
        "valor_pag_juros, tctdoc as cob, tcdes as cobranca,bandes as banco,conta_descricao as conta, (case when "
        "docdpag is null then case when cast(now() as date)-cast(docdvenc as date) <0 then 0 else cast(now() as "
        "date)-cast(docdvenc as date) end else cast(docdpag as date)-cast(docdvenc as date) end) as dias_atraso, "
        "docobsbol,cast((select pardes from par where parcod = docrcaparcod) as varchar(254)) as vend from doc join "
        "tc on doctccod=tccod left join conta on doc_conta_id = conta_id left join ban on docbancod=bancod left join "
        "par on docdevparcod=parcod where ");
    sql += Modo == kv::LadoReceber ? QStringLiteral("doctipo in ('CRC','CRO')") : QStringLiteral("doctipo in ('CPF','CPO')");
    // Only open documents, those with no settlement date, are listed.
    sql += QStringLiteral(" and docempparcod = :0 and docdbai is null");
    // Skipped when "Qualquer Data" is checked; otherwise the date column follows ComboData.
    if (!CheckQData->Checked())
        sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DTPVenc1->Date(),
                                   DTPVenc2->Date(), valores);
    // Each code filter is added only when CodigoDoFiltro yields a code. ParametroSQL adds that
    // code to valores and returns its placeholder.
    if (const auto c = kv::CodigoDoFiltro(EditTCCod->Text(), QStringLiteral("Tipo de cobrança")))
        sql += QStringLiteral(" and doctccod=") + kv::ParametroSQL(valores, *c);
    if (const auto c = kv::CodigoDoFiltro(EditCart->Text(), QStringLiteral("Carteira")))
        sql += QStringLiteral(" and doc_cart_codigo=") + kv::ParametroSQL(valores, *c);
    if (const auto c = kv::CodigoDoFiltro(EditDev->Text(), QStringLiteral("Devedor")))
        sql += QStringLiteral(" and docdevparcod=") + kv::ParametroSQL(valores, *c);
    // The five text boxes share one helper, which adds conditions and values to the same list.
    sql += kv::CondicoesTextos({EditDoc->Text(), EditNF->Text(), Editnn->Text(), EditObs->Text(), EditObsBoleto->Text()},
                               valores);
    sql += kv::CondicaoValorTexto(EditValorAb->Text(), valores);
    // "Todos os Títulos" are the open ones: a settled document is listed only
    // under its own situation.
    static const char *const situacoes[] = {" and docsta not in ('EX','RN','DD') and not f_doc_baixado(docsta)",
                                            " and docsta in ('LA')", " and docsta in ('AC')", " and docsta in ('AN')",
                                            " and docsta in ('DR')", " and docsta in ('CS')"};
    // qBound keeps the index within 0..5, so no selection (-1) falls back to index 0, all open
    // titles. For example, index 3 adds docsta in ('AN').
    sql += QLatin1String(situacoes[qBound(0, ComboBoxSituacao->ItemIndex(), 5)]);
    sql += QStringLiteral(" order by docdvenc,docnum,doccod");
    kv::AbreComValores(QueryDoc, sql, valores);
    // Money columns get the same display format, applied after the query is open.
    for (const char *c : {"docv", "docdescb", "docjurosb", "valor_pag", "docdesc", "docjuros"})
        QueryDoc.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,#00.00"));
    // Resets the mark column's title to a blank caption after each load.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    tbGravar->SetEnabled(!QueryDoc.IsEmpty());
    mostraContador();
}

void TFormGerCartDoc::DBGrid1DblClick(TObject *)
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // A row whose doc_conta_id is 0 or null is refused with a message, and its mark stays
    // unchanged.
    if (!temConta(QueryDoc, QueryDoc.RecNo())) {
        Mensagem(QStringLiteral("Esse documento não possui uma conta."), 4);
        return;
    }
    kv::AlternaMarca(QueryDoc);
    mostraContador();
}

void TFormGerCartDoc::MarcarTodos()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    // The predicate makes mark-all skip rows without an account, the same rule the double-click
    // applies.
    kv::MarcaTodosDaLista(QueryDoc, DBGrid1->Columns(0), [](const TDataSet &l) { return temConta(l, l.RecNo()); });
    mostraContador();
}

void TFormGerCartDoc::mostraContador()
{
    StatusLanc->Panels(0)->SetText(QStringLiteral("Qt Documentos selecionados:"));
    // The count comes from DocumentosMarcados, the same function tbGravarClick uses to build the
    // list it sends.
    StatusLanc->Panels(1)->SetText(QString::number(kv::DocumentosMarcados(QueryDoc).size()));
}

bool TFormGerCartDoc::CarteiraEscolhida()
{
    // Requires a selected item whose code, read back from the item text, is above zero.
    if (ComboCarteiras->ItemIndex() >= 0 && CodigoDoItem(ComboCarteiras->Text()).toInt() > 0)
        return true;
    Mensagem(QStringLiteral("Selecione uma Carteira Destino para os documentos selecionados."), 8);
    return false;
}

void TFormGerCartDoc::tbGravarClick(TObject *)
{
    // The marked rows are collected once, before the prompts, and this same list is what gets
    // sent.
    const std::vector<kv::DocumentoCarteira> documentos = kv::DocumentosMarcados(QueryDoc);
    if (documentos.empty()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return;
    }
    if (!CarteiraEscolhida())
        return;
    // Only reply code 6 proceeds to the send.
    if (Mensagem(QStringLiteral("Tem certeza que deseja enviar esses documentos para esse tipo de carteira?"), 16) != 6)
        return;
    // A failure keeps the list and its marks.
    if (kv::ComAviso([&] { kv::EnviaParaCarteira(documentos, CodigoDoItem(ComboCarteiras->Text()).toInt()); }))
        kv::ComAviso([this] { Selecionar(); });
}

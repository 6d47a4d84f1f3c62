/*
 * Renegotiates open receivable documents. Selecionar lists the company's open CRC/CRO documents
 * that match the filters into QuerySel, where rows are marked with "X", and reopens QueryNovos,
 * the grid where the new documents are typed. NovoDocumento seeds each new row from the current
 * marked row, with the value, discount and interest still left over. Totais recomputes the marked
 * and new totals, the client's credit and the three differences in m_difTotal, m_difDesc and
 * m_difJuros that NovoDocumento uses. Gravar gathers the marked codes and the new rows into a
 * kv::Renegociacao for kv::Renegocia, then selects again. Baixar passes the current document to
 * the receivables settlement screen.
 */
#include "finance/receivables/TFormRenDocCReceb.h"

#include "core/EstadoBotoes.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "core/ValidaCaixa.h"
#include "core/ValidacaoCodigo.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/TFormBaiRC.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ChecagemPedido.h"
#include "shell/ControleAcesso.h"
#include "shell/RegistroTelas.h"

#include <QStringList>

#include <optional>

using kv::Decimal;

TFormRenDocCReceb *FormRenDocCReceb = nullptr;

namespace {

// Marked rows hold this in "check"; toggling back writes a single space, and rows fresh from the
// query hold the empty char(1).
const QString kMarcaRenegociacao = QStringLiteral("X");

// Reads a field at a given record number without moving the cursor; null counts as 0, and other
// values are parsed from their string form.
Decimal dec(const TDataSet &ds, int registro, const char *campo)
{
    const QVariant v = ds.ValueAt(registro, ds.FieldByName(QString::fromLatin1(campo)));
    return v.isNull() ? Decimal(0) : Decimal::fromString(v.toString());
}

// The current record's value, with null counted as 0.
Decimal atual(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? Decimal(0) : f->AsDecimal();
}

int inteiro(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString();
}

// A null date gives an invalid QDate, which the callers test with isNull or isValid.
QDate dataDe(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

} // namespace

TFormRenDocCReceb::TFormRenDocCReceb(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRenDocCReceb"));
    SetCaption(QStringLiteral("Renegocição de Títulos a Receber"));
    // Key preview lets the form's OnKeyDown (TeclaForm) see keys before the focused control.
    SetKeyPreview(true);
    resize(1100, 700);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("RENEGOCIAÇÃO DE TÍTULOS [v23.10.03.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("Gravar"));
    tbGravar->SetHint(QStringLiteral("Grava as alterações"));
    // Stays disabled until a selection returns rows; InserirPelaSelecao also checks it.
    tbGravar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbBaixar = new TToolButton(ToolBar1, QStringLiteral("tbBaixar"), QStringLiteral("Baixar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetAlign(alTop);
    filtro->SetHeight(150);
    ComboData = new TComboBox(filtro);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetItems({QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    ComboData->SetItemIndex(1);
    ComboData->SetBounds(8, 24, 120, 22);
    DTP1 = kv::DataEm(filtro, "DTP1", 134, 24);
    DTP2 = kv::DataEm(filtro, "DTP2", 252, 24);
    CheckQData = kv::CaixaEm(filtro, "CheckQData", "Qualquer Data", 372, 26, 120);
    const auto lookup = [filtro](const char *nome, const char *rotulo, int x, int y, const char *porCodigo,
                                 const char *busca, TEdit *&codigo, TEdit *&descricao) {
        const kv::CodigoBusca c = kv::CodigoComLookup(filtro, nome, rotulo, x, y,
                                                      ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
        codigo = c.codigo;
        descricao = c.descricao;
        return c.botao;
    };
    // The cash lookup's button is stored as a dynamic property of EditCx, so FormShow can enable
    // or disable it by privilege.
    TBitBtn *bbCx = lookup("EditCx", "Caixa", 500, 8, "select cxdes from cx where cxcod=:0",
                           "select cxcod,cxdes from cx where cxdes like :0 order by cxdes", EditCx, EditCxDes);
    EditCx->setProperty("buscaCaixa", QVariant::fromValue(static_cast<QObject *>(bbCx)));
    lookup("EditTC", "Tipo de Cobrança", 8, 52, "select tcdes from tc where tccod=:0",
           "select tccod,tcdes from tc where tcdes like :0 order by tcdes", EditTC, EditTCDes);
    lookup("EditDev", "Parceiro", 280, 52, "select pardes as Descrição,parfan as Fantasia from par where parcod=:0",
           "select parcod as Código,pardes as Descrição,parfan as Fantasia from par where pardes like :0 order by "
           "Descrição;",
           EditDev, EditDevDes);
    EditNF = kv::TextoFiltroEm(filtro, "EditNF", "N.Fiscal", 8, 96, 100);
    EditDoc = kv::TextoFiltroEm(filtro, "EditDoc", "Doc/Cheque", 116, 96, 100);
    EditNN = kv::TextoFiltroEm(filtro, "EditNN", "N.Número", 224, 96, 100);
    EditValor = kv::TextoFiltroEm(filtro, "EditValor", "Valor", 332, 96, 90);
    EditObs = kv::TextoFiltroEm(filtro, "EditObs", "Obs.", 430, 96, 140);
    EditObsBol = kv::TextoFiltroEm(filtro, "EditObsBol", "Obs. Boleto", 578, 96, 140);
    ComboOrdem = new TComboBox(filtro);
    ComboOrdem->SetName(QStringLiteral("ComboOrdem"));
    ComboOrdem->SetItems({QStringLiteral("D.Vencimento"), QStringLiteral("Parceiro"), QStringLiteral("Valor"),
                          QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque")});
    ComboOrdem->SetItemIndex(0);
    ComboOrdem->SetBounds(730, 112, 120, 22);
    CheckCrescente = kv::CaixaEm(filtro, "CheckCrescente", "Crescente", 860, 114, 100);
    CheckCrescente->SetChecked(true);

    QuerySel.SetName(QStringLiteral("QuerySel"));
    QuerySel.SetDatabase(vuzov);
    QuerySel.SetCachedUpdates(true);
    // Aborting every insert means selection rows come only from the query.
    QuerySel.BeforeInsert = [](TDataSet *) { Abort(); };
    DsSel.SetDataSet(&QuerySel);
    // The selection grid is 220 pixels high at the top; the new-documents grid below takes the
    // rest of the space.
    DBGridSel = kv::GradeEm(this, "DBGridSel", &DsSel, 0, 0, 0, 220,
                            {{"check", " "},        {"doccod", "Cod.Lanc"}, {"docsta", "Sta"},     {"docdvenc", "D.Venc"},
                             {"docparc", "Parcela"}, {"pardes", "Parceiro"}, {"doctccod", "Cod.Cob"}, {"tcdes", "Cobrança"},
                             {"docv", "Valor"},      {"docdesc", "Desc"},    {"docjuros", "Juros"},
                             {"doc_notafiscal", "N.Fiscal"}, {"docnum", "Doc/Cheque"}, {"docnn", "N.Número"},
                             {"doc_arq_remessa", "Arq.Remessa"}});
    DBGridSel->SetAlign(alTop);
    DBGridSel->SetReadOnly(true);
    DBGridSel->OnDblClick = [this](TObject *) { MarcarLinha(); };
    StatusSel = kv::BarraEstadoEm(this, {150, 200, 150, 150});

    QueryNovos.SetName(QStringLiteral("QueryNovos"));
    QueryNovos.SetDatabase(vuzov);
    QueryNovos.SetCachedUpdates(true);
    // Checks run in order: due date, collection, account, value above zero, then ValidaVencimento;
    // any throw stops the post and keeps the row in edit. Only after they pass does an empty
    // docdvenco receive docdvenc.
    QueryNovos.BeforePost = [this](TDataSet *) {
        if (dataDe(QueryNovos, "docdvenc").isNull())
            throw Exception(QStringLiteral("Informe a data de vencimento."));
        if (inteiro(QueryNovos, "doctccod") <= 0)
            throw Exception(QStringLiteral("Informe o Tipo de Cobrança."));
        if (inteiro(QueryNovos, "doc_conta_id") <= 0)
            throw Exception(QStringLiteral("Informe a Conta."));
        if (atual(QueryNovos, "docv") <= Decimal(0))
            throw Exception(QStringLiteral("O valor do documento deve ser maior que R$0,00."));
        ValidaVencimento(dataDe(QueryNovos, "docdvenc"));
        if (QueryNovos.FieldByName(QStringLiteral("docdvenco"))->IsNull())
            QueryNovos.FieldByName(QStringLiteral("docdvenco"))->SetValue(QueryNovos.FieldByName(QStringLiteral("docdvenc"))->Value());
    };
    // Totals refresh after each post or delete, so the differences the next NovoDocumento uses
    // stay current.
    QueryNovos.AfterPost = [this](TDataSet *) { Totais(); };
    QueryNovos.AfterDelete = [this](TDataSet *) { Totais(); };
    DsNovos.SetDataSet(&QueryNovos);
    DBGridNovos = kv::GradeEm(
        this, "DBGridNovos", &DsNovos, 0, 0, 0, 0,
        {{"docdvenc", "D.Venc"}, {"doctccod", "Cod.Cob"}, {"cobranca", "Cobrança"}, {"docv", "Valor"},
         {"doclanccredcli", "Lanc. Crédito"}, {"docbaicredcli", "Bai. Crédito"}, {"docdesc", "Desc"},
         {"docjuros", "Juros"}, {"doc_notafiscal", "N.Fiscal"}, {"docbancod", "Cod.Banco"}, {"banco", "Banco"},
         {"docag", "Agência"}, {"doccc", "C.Corr"}, {"docnum", "Doc/Cheque"}, {"docnn", "N.Número"},
         {"docobs", "Obs.:"}, {"docobsbol", "Obs.Boleto"}, {"doc_d_competencia", "Dt.Compet"},
         {"docdemi", "Dt. Emi"}, {"doc_arq_remessa", "Arq.Remessa"}, {"doc_conta_id", "Cod.Conta"},
         {"conta_descricao", "Conta"}, {"doc_cc_id", "Centro de Custo"}, {"cc_descricao", "Desc. Centro de Custo"},
         {"doc_cart_codigo", "Carteira"}, {"cart_descricao", "Desc. Carteira"}, {"docparc", "Parcela"},
         {"doccxmvcod", "Cod. Mov Caixa"}});
    // The five description columns are filled from their code columns and made read-only; each is
    // found by comparing field names over all columns.
    for (const char *descricao : {"cobranca", "banco", "conta_descricao", "cc_descricao", "cart_descricao"})
        for (int i = 0; i < DBGridNovos->ColumnCount(); ++i)
            if (DBGridNovos->Columns(i)->FieldName() == QLatin1String(descricao))
                DBGridNovos->Columns(i)->SetReadOnly(true);
    DBGridNovos->SetAlign(alClient);
    // The new documents are typed in the grid.
    DBGridNovos->SetReadOnly(false);
    // The value on entering a cell is kept so SaiColunaNovos runs its checks only when the value
    // has changed.
    DBGridNovos->OnColEnter = [this](TObject *) {
        const TField *f = DBGridNovos->SelectedField();
        m_valorEntrada = f && QueryNovos.Active() ? f->Value() : QVariant();
    };
    // A row reached or made starts in the cell the grid already shows.
    QueryNovos.AfterScroll = [this](TDataSet *) {
        const TField *f = DBGridNovos->SelectedField();
        m_valorEntrada = f ? f->Value() : QVariant();
    };
    DBGridNovos->OnColExit = [this](TObject *) { SaiColunaNovos(); };
    DBGridNovos->OnKeyPress = [this](TObject *, QChar &k) { TeclaNovos(k); };
    // While the new documents are typed only the marked ones show above.
    QuerySel.OnFilterRecord = [](TDataSet *ds, bool &aceita) {
        aceita = ds->FieldByName(QStringLiteral("check"))->AsString() == kMarcaRenegociacao;
    };
    DBGridNovos->OnEnter = [this](TObject *) {
        if (QuerySel.Active())
            QuerySel.SetFiltered(true);
    };
    DBGridNovos->OnExit = [this](TObject *) {
        if (QuerySel.Active())
            QuerySel.SetFiltered(false);
    };
    // Insert creates a new document from the current selection row; clearing k keeps the grid from
    // handling the key itself.
    DBGridSel->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_INSERT) {
            k = 0;
            InserirPelaSelecao();
        }
    };
    // Space toggles the mark only in column 0, the mark column.
    DBGridSel->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ') && DBGridSel->SelectedIndex() == 0) {
            k = QChar();
            MarcarLinha();
        }
    };
    // A click on the mark column's title toggles all rows; any other title starts a search in that
    // column.
    DBGridSel->OnTitleClick = [this](TColumn *c) {
        if (!c || !QuerySel.Active() || QuerySel.IsEmpty())
            return;
        if (c == DBGridSel->Columns(0))
            MarcarTodos();
        else
            LocalizaNaColuna(c, QStringLiteral("Busca de Documentos"),
                             c->Title()->Caption(),
                             QStringLiteral("Documento não encontrado."));
    };
    StatusNovos = kv::BarraEstadoEm(this, {150, 200, 150, 150, 150});
    StatusDif = kv::BarraEstadoEm(this, {150, 200, 150, 150});

    tbSelecionar->OnClick = [this](TObject *) {
        try {
            Selecionar();
        } catch (const Exception &e) {
            Mensagem(e.Message(), 4);
        }
    };
    tbGravar->OnClick = [this](TObject *) { Gravar(); };
    tbBaixar->OnClick = [this](TObject *) { Baixar(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(61); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };

    // Read once, at construction: when the company's setting is "S", new documents do not copy
    // nosso número or the remittance file.
    m_esvaziaNN = RetornaValor(QStringLiteral("select conf_esv_docnn from conf where confempparcod =:0 "), CodigoEmpresa)
                      .toString()
                      .trimmed()
                  == QLatin1String("S");
    // Holders of this privilege skip the client's maximum-term check in ValidaVencimento.
    m_acimaPrazo = PossuiPrivilegioEspecial(QStringLiteral("PERMITIR_RENEGOCIAR_CONTAS_RECEBER_ACIMA_PRAZO_MAXIMO_CLIENTE"));
}

TFormRenDocCReceb::~TFormRenDocCReceb()
{
    if (FormRenDocCReceb == this)
        FormRenDocCReceb = nullptr;
}

void TFormRenDocCReceb::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    SetCaption(QStringLiteral("Renegocição de Títulos a Receber"));
    const QDate hoje = DataHoraServidor().date();
    DTP1->SetDate(hoje);
    DTP2->SetDate(hoje);
    // Fills the cash edit for the user; without the privilege the edit is read-only and its search
    // button disabled.
    CaixaFuncionario(EditCx, EditCxDes);
    const bool caixa = PossuiPrivilegioEspecial(QStringLiteral("PERMITIR_SELECIONAR_CAIXA_RENEGOCIACAO"));
    EditCx->SetReadOnly(!caixa);
    if (auto *b = qobject_cast<QWidget *>(EditCx->property("buscaCaixa").value<QObject *>()))
        b->setEnabled(caixa);
    Totais();
}

void TFormRenDocCReceb::Selecionar()
{
    // valores holds the statement's parameters, starting with the company for :0; the helpers
    // below add to the same list.
    QVariantList valores{CodigoEmpresa};
    const auto valor = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
    const auto codigo = [](const TEdit *e, const char *nome) {
        return kv::CodigoDoFiltro(e->Text(), QString::fromUtf8(nome));
    };
    QString sql = QStringLiteral(
        "select cast('' as char(1)) as check, docempparcod, doccod, doctipo, docsta, docdvenc, docparc, pardes, "
        "doctccod, tcdes, docv, coalesce(docdesc, 0) as docdesc, coalesce(docjuros, 0) as docjuros, doc_notafiscal, "
        "docnum, docbancod, docag, doccc, doc_d_competencia, doc_conta_id, conta_descricao, doc_cc_id, cc_descricao, "
        "docnn, docdemi, doc_arq_remessa, docdescb, docjurosb, doc_cart_codigo, substr(docobs, 1, 254) as docobs, "
        "docobsbol, doccxmvcod, docdevparcod, docdlan, docdsta, docfunparcod, docrcaparcod, docdonocxcod, "
        "docdonousuparcod, docdonodt, doccarcod, clipz from doc join tc on doctccod = tccod join par on "
        "docdevparcod = parcod left join centro_custo on cc_id = doc_cc_id left join conta on conta_id = "
        "doc_conta_id left join cli on cliparcod = docdevparcod where doctipo in ('CRC','CRO') and docdbai is null "
        "and docsta not in ('RN','EX') and not f_doc_baixado(docsta) and docempparcod = :0");
    // The period applies to the launch or due date, as ComboData picks, and only when "Qualquer
    // Data" is unchecked.
    if (!CheckQData->Checked())
        sql += kv::CondicaoPeriodo(ComboData->ItemIndex() == 0 ? "docdlan" : "docdvenc", DTP1->Date(), DTP2->Date(),
                                   valores);
    if (const auto dev = codigo(EditDev, "Parceiro"))
        sql += QStringLiteral(" and docdevparcod = ") + valor(*dev);
    if (const auto tc = codigo(EditTC, "Tipo de Cobrança"))
        sql += QStringLiteral(" and doctccod = ") + valor(*tc);
    // The value filter is an exact match: the typed text goes through TextoParaValor, is written
    // with 2 decimals and is cast to numeric in the statement.
    if (const QString t = EditValor->Text().trimmed(); !t.isEmpty())
        sql += QStringLiteral(" and docv = cast(") + valor(TextoParaValor(t, QStringLiteral("Valor")).toString(2))
               + QStringLiteral(" as numeric)");
    sql += kv::CondicoesTextos({EditDoc->Text(), EditNF->Text(), EditNN->Text(), EditObs->Text(), EditObsBol->Text()},
                               valores);
    // qBound keeps the index within 0..4, even at -1; doccod is the final key, so equal values
    // keep a fixed order.
    static const char *const ordens[] = {"cast(docdvenc as date)", "pardes", "docv", "doc_notafiscal", "docnum"};
    sql += QStringLiteral(" order by ") + QLatin1String(ordens[qBound(0, ComboOrdem->ItemIndex(), 4)])
           + (CheckCrescente->Checked() ? QString() : QStringLiteral(" desc")) + QStringLiteral(", doccod");
    kv::AbreComValores(QuerySel, sql, valores);
    // The display formats are set after opening, on the fields the open created.
    for (const char *c : {"docv", "docdesc", "docjuros"})
        QuerySel.FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The doccod = 0 condition gives the doc table's columns for typing; the null casts add the
    // description columns that DescricaoNovos fills.
    kv::AbreComValores(QueryNovos,
                       QStringLiteral("select doc.*, clipz, cast(null as varchar(254)) as cobranca, cast(null as "
                                      "varchar(254)) as banco, cast(null as varchar(254)) as conta_descricao, "
                                      "cast(null as varchar(254)) as cc_descricao, cast(null as varchar(254)) as "
                                      "cart_descricao from doc left join cli on cliparcod = docdevparcod where "
                                      "doccod = 0"),
                       {});
    QueryNovos.FieldByName(QStringLiteral("docdvenc"))->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    // Parcel numbers of new rows restart at 1 for each selection.
    m_parcela = 0;
    // The blank title makes the next MarcarTodos mark every row.
    DBGridSel->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    tbGravar->SetEnabled(!QuerySel.IsEmpty());
    Totais();
}

// Toggles between "X" and a space on the current row; Edit and Post are needed because the change
// lives in the cached dataset, and totals are then recomputed.
void TFormRenDocCReceb::MarcarLinha()
{
    if (!QuerySel.Active() || QuerySel.IsEmpty())
        return;
    QuerySel.Edit();
    TField *m = QuerySel.FieldByName(QStringLiteral("check"));
    m->SetAsString(m->AsString() == kMarcaRenegociacao ? QStringLiteral(" ") : kMarcaRenegociacao);
    QuerySel.Post();
    Totais();
}

void TFormRenDocCReceb::MarcarTodos()
{
    TColumn *titulo = DBGridSel->Columns(0);
    // The title caption holds the last mass action. For example, with caption " " the mark is "X"
    // and every row gets marked; the caption then becomes "X", so the next click clears every row.
    const QString marca = titulo->Title()->Caption() == kMarcaRenegociacao ? QStringLiteral(" ") : kMarcaRenegociacao;
    for (QuerySel.First(); !QuerySel.Eof(); QuerySel.Next()) {
        QuerySel.Edit();
        QuerySel.FieldByName(QStringLiteral("check"))->SetAsString(marca);
        QuerySel.Post();
    }
    // The loop leaves the cursor past the last row, so it returns to the first.
    QuerySel.First();
    titulo->Title()->SetCaption(marca);
    Totais();
}

void TFormRenDocCReceb::InserirPelaSelecao()
{
    if (!tbGravar->Enabled())
        return;
    // NovoDocumento leaves an appended row; posting it runs the BeforePost checks, and on failure
    // the row is cancelled and the message shown.
    if (!NovoDocumento())
        return;
    try {
        QueryNovos.Post();
    } catch (const Exception &e) {
        QueryNovos.Cancel();
        Mensagem(e.Message(), 4);
        return;
    }
    DBGridNovos->SetFocus();
}

// tipo 1 returns the lookup by code and any other tipo the search; a field without a lookup gets
// an empty string, which callers read as "not a lookup column".
QString TFormRenDocCReceb::SqlColunaNovos(const QString &campo, int tipo) const
{
    static const struct {
        const char *campo, *porCodigo, *busca;
    } colunas[] = {
        {"doctccod", "select tcdes from tc where tccod=:0",
         "Select tccod as Código,tcdes as Descrição from tc where cast(tccod as varchar(254)) Like :0 order by tccod"},
        {"docbancod", "select bandes from ban where bancod=:0",
         "select bancod as Código, bandes as Descrição from ban where cast(bancod as varchar(254)) like :0 order by "
         "bancod"},
        {"doc_conta_id", "select conta_descricao from conta where conta_id=:0 and conta_status is distinct from 'I'",
         "select conta_id as Código, conta_descricao as Descrição, gc_descricao as Grupo from conta left join "
         "grupo_conta on conta_gc_id = gc_id where cast(conta_id as varchar(254)) like :0 and conta_status is "
         "distinct from 'I' order by conta_id"},
        {"doc_cart_codigo", "select cart_descricao from carteiras where cart_codigo=:0",
         "select cart_codigo as Código, cart_descricao as Descrição from carteiras where cart_descricao like :0 "
         "order by cart_descricao"},
    };
    for (const auto &c : colunas)
        if (campo == QLatin1String(c.campo))
            return QString::fromUtf8(tipo == 1 ? c.porCodigo : c.busca);
    // Cost centres are limited to the level configured as the company's maximum.
    if (campo == QLatin1String("doc_cc_id")) {
        // The company's code, an integer of the session, names its level.
        const QString nivel = QStringLiteral(" and cc_nivel = (select conf_nivel_maximo_cc from conf where "
                                             "confempparcod = %1)")
                                  .arg(CodigoEmpresa);
        return tipo == 1 ? QStringLiteral("select cc_descricao from centro_custo where cc_id=:0") + nivel
                         : QStringLiteral("select cc_id as Código, cc_descricao as Descrição from centro_custo where "
                                          "cast(cc_id as varchar(254)) like :0")
                               + nivel + QStringLiteral(" order by cc_id");
    }
    return QString();
}

// Maps a code field to its description field, or nullptr for fields that have none.
TField *TFormRenDocCReceb::DescricaoNovos(const QString &campo) const
{
    static const char *const pares[][2] = {{"doctccod", "cobranca"},
                                           {"docbancod", "banco"},
                                           {"doc_conta_id", "conta_descricao"},
                                           {"doc_cc_id", "cc_descricao"},
                                           {"doc_cart_codigo", "cart_descricao"}};
    for (const auto &p : pares)
        if (campo == QLatin1String(p[0]))
            return QueryNovos.FindField(QString::fromLatin1(p[1]));
    return nullptr;
}

void TFormRenDocCReceb::TeclaNovos(QChar &tecla)
{
    // On a lookup column, space opens the search instead of typing; every other key goes to
    // EnterGrade.
    if (tecla == QLatin1Char(' ')) {
        TField *f = DBGridNovos->SelectedField();
        const QString busca = f ? SqlColunaNovos(f->FieldName(), 2) : QString();
        if (busca.isEmpty())
            return;
        tecla = QChar();
        TField *descricao = DescricaoNovos(f->FieldName());
        LocalizaGrade(DBGridNovos, descricao ? QList<TField *>{descricao} : QList<TField *>{}, busca, false, true);
        return;
    }
    EnterGrade(DBGridNovos, tecla);
}

void TFormRenDocCReceb::Totais()
{
    // Only marked rows count, read by record number up to RecordCount.
    int marcados = 0;
    Decimal total, desc, juros;
    if (QuerySel.Active())
        for (int r = 1; r <= QuerySel.RecordCount(); ++r)
            if (QuerySel.ValueAt(r, QuerySel.FieldByName(QStringLiteral("check"))).toString() == kMarcaRenegociacao) {
                ++marcados;
                total = total + dec(QuerySel, r, "docv");
                desc = desc + dec(QuerySel, r, "docdesc");
                juros = juros + dec(QuerySel, r, "docjuros");
            }
    int novos = 0;
    Decimal totalNovos, descNovos, jurosNovos, consumido;
    if (QueryNovos.Active())
        for (int r = 1; r <= linhasNovos(); ++r) {
            ++novos;
            totalNovos = totalNovos + dec(QueryNovos, r, "docv") - dec(QueryNovos, r, "doclanccredcli")
                         + dec(QueryNovos, r, "docbaicredcli");
            descNovos = descNovos + dec(QueryNovos, r, "docdesc");
            jurosNovos = jurosNovos + dec(QueryNovos, r, "docjuros");
            consumido = consumido + dec(QueryNovos, r, "docbaicredcli");
        }
    Decimal credito;
    // Credit is the client's clicred for the current new row's partner, less the credit the new
    // rows consume; it stays 0 while there are no new rows.
    if (QueryNovos.Active() && !QueryNovos.IsEmpty())
        credito = Decimal::fromString(RetornaValor(QStringLiteral("select coalesce(clicred, 0) from cli where cliparcod=:0"),
                                                   inteiro(QueryNovos, "docdevparcod"))
                                          .toString())
                  - consumido;
    // Each difference is marked minus new: 300 marked against 85 typed leaves 215, which the next
    // NovoDocumento proposes as docv.
    m_difTotal = total - totalNovos;
    m_difDesc = desc - descNovos;
    m_difJuros = juros - jurosNovos;
    const auto fmt = [](const Decimal &v) { return v.format(u"##,#00.00"); };
    StatusSel->Panels(0)->SetText(QStringLiteral("Qt Doc. selecionados ") + QString::number(marcados));
    StatusSel->Panels(1)->SetText(QStringLiteral("Valor Tot. Doc selecionados: ") + fmt(total));
    StatusSel->Panels(2)->SetText(QStringLiteral("Desconto Total: ") + fmt(desc));
    StatusSel->Panels(3)->SetText(QStringLiteral("Juros Total: ") + fmt(juros));
    StatusNovos->Panels(0)->SetText(QStringLiteral("Qt Documentos lançados ") + QString::number(novos));
    StatusNovos->Panels(1)->SetText(QStringLiteral("Valor Tot. Doc lançados ") + fmt(totalNovos));
    StatusNovos->Panels(2)->SetText(QStringLiteral("Crédito: ") + fmt(credito));
    StatusNovos->Panels(3)->SetText(QStringLiteral("Desconto Total: ") + fmt(descNovos));
    StatusNovos->Panels(4)->SetText(QStringLiteral("Juros Total: ") + fmt(jurosNovos));
    // A positive number means fewer new documents than marked ones.
    StatusDif->Panels(0)->SetText(QStringLiteral("Diferença de Qtdes.: ") + QString::number(marcados - novos));
    StatusDif->Panels(1)->SetText(QStringLiteral("Diferença dos Totais: ") + fmt(m_difTotal));
    StatusDif->Panels(2)->SetText(QStringLiteral("Dif. Desc ") + fmt(m_difDesc));
    StatusDif->Panels(3)->SetText(QStringLiteral("Dif. Juros ") + fmt(m_difJuros));
}

void TFormRenDocCReceb::ValidaVencimento(const QDate &vencimento)
{
    // Dates before 1900 are refused even for privileged users; the term check comes only after
    // that.
    if (vencimento < QDate(1900, 1, 1))
        throw Exception(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900.\nData Informada:")
                        + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\n"));
    if (m_acimaPrazo)
        return;
    // Term and emission come from QueryNovos' current row, so the check is against the row being
    // posted. With emission 01/03 and a term of 30 days, the latest due date is 31/03 and 01/04 is
    // refused; without an emission date nothing is checked.
    const int prazo = inteiro(QueryNovos, "clipz");
    const QDate emissao = dataDe(QueryNovos, "docdemi");
    if (emissao.isValid() && vencimento > emissao.addDays(prazo))
        throw Exception(QStringLiteral("A Data de Vencimento informada excede o prazo máximo para esse Cliente.\nDt. "
                                       "Emissão...:")
                        + emissao.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\nPrazo.........:")
                        + QString::number(prazo) + QStringLiteral("\nDt. Venc. Máx.:")
                        + emissao.addDays(prazo).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\n"));
}

int TFormRenDocCReceb::linhasNovos() const
{
    // The row being typed counts with what it holds now.
    return QueryNovos.RecordCount() + (QueryNovos.State() == dsInsert ? 1 : 0);
}

void TFormRenDocCReceb::SaiColunaNovos()
{
    TField *f = DBGridNovos->SelectedField();
    // Checks run only while a row is being edited or inserted.
    if (!f || !QueryNovos.Active() || (QueryNovos.State() != dsEdit && QueryNovos.State() != dsInsert))
        return;
    const QString nome = f->FieldName();
    // Lookup columns are checked against their by-code statement only when the value has changed,
    // filling the description.
    if (const QString busca = SqlColunaNovos(nome, 2); !busca.isEmpty()) {
        if (f->Value() != m_valorEntrada) {
            TField *descricao = DescricaoNovos(nome);
            ValidaCodigoGrade(DBGridNovos, descricao ? QList<TField *>{descricao} : QList<TField *>{},
                              SqlColunaNovos(nome, 1), busca, true);
        }
        return;
    }
    if (nome == QLatin1String("docdvenc")) {
        if (f->Value() != m_valorEntrada)
            kv::ConfirmaVencimentoAnterior(dataDe(QueryNovos, "docdvenc"));
    } else if (nome == QLatin1String("docnum")) {
        // The cheque number is checked on every exit from its column, with the row's collection,
        // bank, branch and account.
        ValidaNumeroCheque(f, inteiro(QueryNovos, "doctccod"), QueryNovos.FieldByName(QStringLiteral("docbancod")),
                           QueryNovos.FieldByName(QStringLiteral("docag")),
                           QueryNovos.FieldByName(QStringLiteral("doccc")), f->AsString());
    } else if (nome == QLatin1String("docv")) {
        Totais();
    } else if (nome == QLatin1String("doclanccredcli") || nome == QLatin1String("docbaicredcli")) {
        // Sums the credit consumed over all new rows, the current one included, and compares it
        // with the partner's clicred. With a credit of 50 and rows consuming 30 and 25, 55 exceeds
        // 50 and the field just left is cleared.
        Decimal consumido;
        for (int r = 1; r <= linhasNovos(); ++r)
            consumido = consumido + dec(QueryNovos, r, "docbaicredcli");
        const Decimal credito = Decimal::fromString(
            RetornaValor(QStringLiteral("select coalesce(clicred, 0) from cli where cliparcod=:0"),
                         inteiro(QueryNovos, "docdevparcod"))
                .toString());
        if (consumido > credito) {
            Mensagem(QStringLiteral("Crédito insuficiente para esse cliente. "), 4);
            f->Clear();
        } else {
            Totais();
        }
    }
}

void TFormRenDocCReceb::FormCloseQuery(TObject *, bool &CanClose)
{
    // Any row, or one being typed, counts as pending.
    const bool pendente = QueryNovos.Active()
                          && (QueryNovos.State() == dsEdit || QueryNovos.State() == dsInsert || !QueryNovos.IsEmpty());
    if (!pendente)
        return;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case mrYes:
        Gravar();
        // A refused save keeps the form and the rows typed.
        CanClose = !(QueryNovos.Active() && !QueryNovos.IsEmpty());
        break;
    case mrNo:
        // "No" cancels only the row being typed and lets the form close.
        QueryNovos.Cancel();
        break;
    // Any other answer keeps the form open.
    default:
        CanClose = false;
    }
}

bool TFormRenDocCReceb::NovoDocumento()
{
    // The current selection row must be marked; its fields seed the new document.
    if (!QuerySel.Active() || QuerySel.IsEmpty() || texto(QuerySel, "check") != kMarcaRenegociacao) {
        Mensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o cursor no registro "
                                "desejado no Grid Documentos a Renegociar."),
                 8);
        return false;
    }
    // One server time serves both the status and launch dates.
    const QDateTime agora = DataHoraServidor();
    QueryNovos.Append();
    const auto copia = [this](const char *campo) {
        QueryNovos.FieldByName(QString::fromLatin1(campo))->SetValue(QuerySel.FieldByName(QString::fromLatin1(campo))->Value());
    };
    // Partner, term, emission, accounts, type and other identity fields come from the marked row.
    for (const char *c : {"clipz", "docdemi", "docdevparcod", "docrcaparcod", "doc_conta_id", "doc_cc_id",
                          "doc_cart_codigo", "doc_notafiscal", "docfunparcod", "doc_d_competencia", "docempparcod",
                          "doctipo", "doctccod", "docnum"})
        copia(c);
    QueryNovos.FieldByName(QStringLiteral("doccod"))->SetAsInteger(0);
    QueryNovos.FieldByName(QStringLiteral("docsta"))->SetAsString(QStringLiteral("LA"));
    QueryNovos.FieldByName(QStringLiteral("docdsta"))->SetAsDateTime(agora);
    QueryNovos.FieldByName(QStringLiteral("docdlan"))->SetAsDateTime(agora);
    QueryNovos.FieldByName(QStringLiteral("docrenparcod"))->SetAsInteger(CodigoUsuario);
    // Parcels number 1, 2, 3… from the last selection.
    QueryNovos.FieldByName(QStringLiteral("docparc"))->SetAsString(QString::number(++m_parcela));
    QDate vencimento = dataDe(QuerySel, "docdvenc");
    // A missing due date, or one not after 01/01/1900, is replaced by the emission date after a
    // message.
    if (!vencimento.isValid() || vencimento <= QDate(1900, 1, 1)) {
        Mensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900.\nData Informada:")
                     + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\nFoi sugerido a Data de Emissão:")
                     + dataDe(QuerySel, "docdemi").toString(QStringLiteral("dd/MM/yyyy")),
                 4);
        vencimento = dataDe(QuerySel, "docdemi");
    }
    QueryNovos.FieldByName(QStringLiteral("docdvenc"))->SetAsDateTime(QDateTime(vencimento, QTime(0, 0)));
    if (!m_esvaziaNN) {
        copia("docnn");
        copia("doc_arq_remessa");
    }
    // The new row takes whatever is still uncovered: with 300 marked and 85 already typed, docv
    // becomes 215.
    QueryNovos.FieldByName(QStringLiteral("docv"))->SetAsDecimal(m_difTotal);
    QueryNovos.FieldByName(QStringLiteral("docdesc"))->SetAsDecimal(m_difDesc);
    QueryNovos.FieldByName(QStringLiteral("docjuros"))->SetAsDecimal(m_difJuros);
    // Each copied code gets its description from the by-code statement; a null code gives a null
    // description.
    for (const char *codigo : {"doctccod", "docbancod", "doc_conta_id", "doc_cc_id", "doc_cart_codigo"}) {
        const TField *c = QueryNovos.FieldByName(QString::fromLatin1(codigo));
        DescricaoNovos(QString::fromLatin1(codigo))
            ->SetValue(c->IsNull() ? QVariant() : RetornaValor(SqlColunaNovos(c->FieldName(), 1), c->Value()));
    }
    // The entry value is taken again, since Append and the copies changed the current cell.
    if (const TField *f = DBGridNovos->SelectedField())
        m_valorEntrada = f->Value();
    return true;
}

void TFormRenDocCReceb::Gravar()
{
    try {
        // Posting first runs the BeforePost checks; a throw lands in the catch below and nothing
        // is saved.
        if (QueryNovos.Active() && (QueryNovos.State() == dsInsert || QueryNovos.State() == dsEdit))
            QueryNovos.Post();
        kv::Renegociacao r;
        // A non-numeric cash code becomes 0 through toInt.
        r.caixa = EditCx->Text().trimmed().toInt();
        if (QuerySel.Active())
            for (int i = 1; i <= QuerySel.RecordCount(); ++i)
                if (QuerySel.ValueAt(i, QuerySel.FieldByName(QStringLiteral("check"))).toString() == kMarcaRenegociacao)
                    r.antigos << QuerySel.ValueAt(i, QuerySel.FieldByName(QStringLiteral("doccod"))).toInt();
        if (QueryNovos.Active())
            for (QueryNovos.First(); !QueryNovos.Eof(); QueryNovos.Next()) {
                kv::NovoDocumentoRenegociado n;
                n.vencimento = dataDe(QueryNovos, "docdvenc");
                n.cobranca = inteiro(QueryNovos, "doctccod");
                n.valor = atual(QueryNovos, "docv");
                n.lancaCredito = atual(QueryNovos, "doclanccredcli");
                n.baixaCredito = atual(QueryNovos, "docbaicredcli");
                n.desconto = atual(QueryNovos, "docdesc");
                n.juros = atual(QueryNovos, "docjuros");
                n.notaFiscal = texto(QueryNovos, "doc_notafiscal");
                n.numero = texto(QueryNovos, "docnum");
                n.nossoNumero = texto(QueryNovos, "docnn");
                n.observacao = texto(QueryNovos, "docobs");
                n.observacaoBoleto = texto(QueryNovos, "docobsbol");
                n.agencia = texto(QueryNovos, "docag");
                n.contaCorrente = texto(QueryNovos, "doccc");
                n.parcela = texto(QueryNovos, "docparc");
                n.arquivoRemessa = texto(QueryNovos, "doc_arq_remessa");
                n.banco = inteiro(QueryNovos, "docbancod");
                n.conta = inteiro(QueryNovos, "doc_conta_id");
                n.centroCusto = inteiro(QueryNovos, "doc_cc_id");
                n.carteira = inteiro(QueryNovos, "doc_cart_codigo");
                n.competencia = dataDe(QueryNovos, "doc_d_competencia");
                n.emissao = dataDe(QueryNovos, "docdemi");
                n.parceiro = inteiro(QueryNovos, "docdevparcod");
                n.representante = inteiro(QueryNovos, "docrcaparcod");
                n.funcionario = inteiro(QueryNovos, "docfunparcod");
                n.empresa = inteiro(QueryNovos, "docempparcod");
                // A blank type defaults to "CRC".
                n.tipo = texto(QueryNovos, "doctipo").trimmed().isEmpty() ? QStringLiteral("CRC")
                                                                          : texto(QueryNovos, "doctipo");
                r.novos.push_back(n);
            }
        // The callback turns the confirmation question into a yes when the dialog returns 6; an
        // empty result leaves the screen as it is.
        const QList<int> novos =
            kv::Renegocia(r, [](const QString &pergunta) { return Mensagem(pergunta, 16) == 6; });
        if (novos.isEmpty())
            return;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 8);
        return;
    }
    // After success the list is selected again and the focus goes to the partner filter, ready for
    // the next renegotiation.
    Selecionar();
    EditDev->SetFocus();
    EditDev->selectAll();
}

void TFormRenDocCReceb::Baixar()
{
    if (!QuerySel.Active() || QuerySel.IsEmpty())
        return;
    const int documento = inteiro(QuerySel, "doccod");
    // Only documents with rows in cde go on; the others return silently.
    if (RetornaValor(QStringLiteral("select count(*) from cde where cdedoccod = :0"), documento).toInt() == 0)
        return;
    const QString status = texto(QuerySel, "docsta").trimmed();
    if (status == QLatin1String("BA")) {
        Mensagem(QStringLiteral("Documento já baixado!"), 4);
        return;
    }
    // Only statuses LA and AN are passed on; any other status returns without a message.
    if (status != QLatin1String("LA") && status != QLatin1String("AN"))
        return;
    if (Mensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber para realizar a operação?"), 16) != 6)
        return;
    // The screen opens in "RECEBER" mode; FormBaiRC is checked because it may still be null.
    kv::MostraTela(QStringLiteral("TFormBaiRC"), QStringLiteral("RECEBER"));
    if (!FormBaiRC)
        return;
    // The settlement screen is filtered on its first date kind, with the document's launch date as
    // both ends and its partner, and its selection is then run.
    FormBaiRC->ComboData->SetItemIndex(0);
    FormBaiRC->CheckQData->SetChecked(false);
    const QDate lancamento = dataDe(QuerySel, "docdlan");
    FormBaiRC->DTPVenc1->SetDate(lancamento);
    FormBaiRC->DTPVenc2->SetDate(lancamento);
    FormBaiRC->EditDev->SetText(texto(QuerySel, "docdevparcod"));
    FormBaiRC->EditNF->SetText(texto(QuerySel, "docnum"));
    FormBaiRC->ToolButton3Click(nullptr);
}

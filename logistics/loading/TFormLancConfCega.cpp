/*
 * Runs the blind-check counting screen. The module's QConfCega holds the check's header row, which
 * names a loading or an order, and QCCI holds its counted items. A new check is posted and applied
 * at once so it has a code. Its target is then chosen through a lookup and bound on the server,
 * and after the first count the target fields lock. A scan goes from Editcodpro through
 * LocalizarProduto, then either straight to LancarItem with quantity 1 or to the quantity field,
 * whose Enter calls LancarItem. Saving posts the header, completes the uncounted items and applies
 * pending item removals in one transaction.
 */
#include "logistics/loading/TFormLancConfCega.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "logistics/loading/TDMConfCega.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QApplication>

TFormLancConfCega *FormLancConfCega = nullptr;

// Fills the header edits from the model's header row by position. For a loading, positions 0, 1,
// 2, 3, 5 and 6 give date, order count, value, weight, delivery count and status, and position 4
// is not read. For an order, positions 0 to 4 give customer code, customer name, date, value and
// status. A short row leaves the missing edits empty, since QList::value returns an empty QVariant
// past the end.
void kv::MostraCabecalhoConfCega(const ModeloConfCega &modelo, const CamposCabecalhoConfCega &c)
{
    const QVariantList h = modelo.DadosCabecalho();
    // A value that does not convert to a decimal shows as empty text; any other shows with two
    // decimals and grouped thousands.
    const auto valor = [](const QVariant &v) {
        kv::Decimal d;
        return kv::Decimal::fromVariant(v, &d) ? d.format(u"#,##0.00") : QString();
    };
    const auto data = [](const QVariant &v) { return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")); };
    if (modelo.PorCarregamento()) {
        c.carData->SetText(data(h.value(0)));
        c.carQtdePv->SetText(h.value(1).toString());
        c.carValor->SetText(valor(h.value(2)));
        c.carPeso->SetText(valor(h.value(3)));
        c.carQtdeEntrega->SetText(h.value(5).toString());
        c.carSta->SetText(h.value(6).toString());
    } else {
        c.cliCod->SetText(h.value(0).toString());
        c.cliDes->SetText(h.value(1).toString());
        c.pvData->SetText(data(h.value(2)));
        c.pvValor->SetText(valor(h.value(3)));
        c.pvSta->SetText(h.value(4).toString());
    }
}

namespace {

// Builds a caption label 18 pixels above a read-only edit at (x, y), with the label 40 pixels
// wider than the edit. The label is also handed back through *label when a pointer is given, so a
// caller can toggle it together with the edit.
TEdit *campo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura,
             TLabel **label = nullptr)
{
    auto *l = new TLabel(pai, rotulo);
    if (label)
        *label = l;
    l->SetBounds(x, y - 18, largura + 40, 16);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(true);
    return e;
}

// The items of the check's loading (type 1) or order (type 0), as a
// condition on pvi under `pv`, the company as :emp and the code as :cod of
// the first table `p`.
QString itensDoAlvo(bool carregamento)
{
    // The condition reads procod and uvecod from the outer query, so that query must join the
    // product and packaging tables under those column names.
    return QStringLiteral("exists (select 1 from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
                          "where pvempparcod = p.emp and ")
           + (carregamento ? QStringLiteral("pvcarcod = p.cod") : QStringLiteral("pvcod = p.cod"))
           + QStringLiteral(" and pviprocod = procod and pviuvecod = uvecod)");
}

} // namespace

TFormLancConfCega::TFormLancConfCega(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormLancConfCega"));
    SetCaption(QStringLiteral("Lançamento de Conferência Cega"));
    resize(820, 600);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {&tbBuscar, "tbBuscar"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               56, 36);
    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("LANÇAMENTO DE CONFERÊNCIA CEGA [v15.10.07.01]"));

    // The module and the model exist before the form's creation handler
    // asks for the data source.
    m_dm = new TDMConfCega(this);
    m_modelo = kv::CriaModelo<kv::ModeloConfCega>(&m_dm->DsConfCega);

    // Builds the code row of a target group: a label, a data-aware edit bound to the given column
    // of the check's header, and a "..." lookup button beside it.
    auto codigo = [this](TGroupBox *g, const char *nome, const char *coluna, TDBEdit *&edit, TButton *&botao,
                         const char *nomeBotao) {
        (new TLabel(g, QStringLiteral("Código")))->SetBounds(8, 18, 60, 16);
        edit = new TDBEdit(g);
        edit->SetName(QString::fromLatin1(nome));
        edit->SetBounds(8, 36, 70, 22);
        edit->SetDataSource(&m_dm->DsConfCega);
        edit->SetDataField(QString::fromLatin1(coluna));
        botao = new TButton(g, QStringLiteral("..."));
        botao->SetName(QString::fromLatin1(nomeBotao));
        botao->SetBounds(80, 36, 24, 22);
    };
    // Both groups take the same bounds, and FormCreate shows only the one that matches the model's
    // kind.
    GroupCarregamento = new TGroupBox(this, QStringLiteral("Carregamento"));
    GroupCarregamento->SetName(QStringLiteral("GroupCarregamento"));
    GroupCarregamento->SetBounds(4, 76, 810, 70);
    codigo(GroupCarregamento, "DBEdit1", "cccarcod", DBEdit1, bbCar, "bbCar");
    EditCarData = campo(GroupCarregamento, "EditCarData", QStringLiteral("Data"), 112, 36, 120);
    EditCarQtdePv = campo(GroupCarregamento, "EditCarQtdePv", QStringLiteral("Qtde. de Pedidos"), 238, 36, 90);
    EditCarQtdeEntrega = campo(GroupCarregamento, "EditCarQtdeEntrega", QStringLiteral("Qtde. de Entregas"), 334, 36, 90);
    EditCarValor = campo(GroupCarregamento, "EditCarValor", QStringLiteral("Valor"), 430, 36, 100);
    EditCarPeso = campo(GroupCarregamento, "EditCarPeso", QStringLiteral("Peso"), 536, 36, 100);
    EditCarSta = campo(GroupCarregamento, "EditCarSta", QStringLiteral("Status"), 642, 36, 50);
    GroupPedido = new TGroupBox(this, QStringLiteral("Pedido"));
    GroupPedido->SetName(QStringLiteral("GroupPedido"));
    GroupPedido->SetBounds(4, 76, 810, 70);
    codigo(GroupPedido, "DBEdit2", "ccpvcod", DBEdit2, bbPedido, "bbPedido");
    EditCliCod = campo(GroupPedido, "EditCliCod", QStringLiteral("Cliente"), 112, 36, 60);
    EditCliDes = campo(GroupPedido, "EditCliDes", QString(), 174, 36, 250);
    EditPvData = campo(GroupPedido, "EditPvData", QStringLiteral("Data"), 430, 36, 120);
    EditPvValor = campo(GroupPedido, "EditPvValor", QStringLiteral("Valor"), 556, 36, 100);
    EditPvSta = campo(GroupPedido, "EditPvSta", QStringLiteral("Status"), 662, 36, 50);

    // Of the edits built by campo, only the product field is made editable; its label is kept in
    // LabelProduto so that mudouEstado can enable the two together.
    Editcodpro = campo(this, "Editcodpro", QStringLiteral("Produto"), 4, 176, 120, &LabelProduto);
    Editcodpro->SetReadOnly(false);
    // EditEmb and EditCodBar stay hidden. They carry the chosen packaging code and its barcode
    // from LocalizarProduto to the calls that count or look up the item.
    EditEmb = new TEdit(this);
    EditEmb->SetName(QStringLiteral("EditEmb"));
    EditEmb->SetVisible(false);
    EditCodBar = new TEdit(this);
    EditCodBar->SetName(QStringLiteral("EditCodBar"));
    EditCodBar->SetVisible(false);
    EditProDes = campo(this, "EditProDes", QString(), 128, 176, 360);
    EditUveDes = campo(this, "EditUveDes", QString(), 492, 176, 100);
    LabelQtde = new TLabel(this, QStringLiteral("Quantidade"));
    LabelQtde->SetName(QStringLiteral("LabelQtde"));
    LabelQtde->SetBounds(598, 158, 80, 16);
    EditQtde = new TEdit(this);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->SetBounds(598, 176, 80, 22);

    DBGrid1 = kv::GradeLista(this, "DBGrid1", m_dm->DsCCI, alNone, 0);
    DBGrid1->SetBounds(4, 210, 810, 380);
    kv::AdicionaColunas(DBGrid1, {{"uvecodbar", "Cód. Barras", 110},
                                  {"cciprocod", "Produto", 60},
                                  {"prodes", ".", 320},
                                  {"uvedes", "Embalagem", 90},
                                  {"cciqtde", "Qtde", 80}});

    // Both lookups share one SQL provider, and SQLPesquisa tells them apart by the sending edit or
    // button.
    const auto provedor = [this](QObject *Sender, quint8, QString &sql) { sql = SQLPesquisa(Sender); };
    LookupCar = new TCriadorLookup(DBEdit1, {}, bbCar, provedor);
    LookupPedido = new TCriadorLookup(DBEdit2, {}, bbPedido, provedor);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    // Enter moves on to the next control, except in the entry line: in the
    // product field it counts the scan, in the quantity field it records
    // the typed count.
    OnKeyPress = [this](TObject *s, QChar &k) {
        // The quantity field handles its own Enter in EditQtdeKeyPress, so the form-level handler
        // leaves every key alone while that field has focus.
        if (EditQtde->hasFocus())
            return;
        if (k == QLatin1Char('\r') && Editcodpro->hasFocus()) {
            // The scanner's Enter counts where the checker stands.
            k = QChar();
            EditcodproExit(Editcodpro);
            return;
        }
        FormKeyPress(s, k);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbCar->OnClick = [this](TObject *s) { bbCarClick(s); };
    bbPedido->OnClick = [this](TObject *s) { bbPedidoClick(s); };
    // Leaving a product field already located (the quantity comes next)
    // does not look it up again.
    Editcodpro->OnExit = [this](TObject *s) {
        // Example: Enter on a scanned barcode runs EditcodproExit directly, which fills EditEmb
        // and moves focus to EditQtde. The exit this fires then finds EditEmb set and does
        // nothing, so the barcode is not searched twice.
        if (EditEmb->Text().isEmpty())
            EditcodproExit(s);
    };
    Editcodpro->OnKeyPress = [this](TObject *s, QChar &k) { EditcodproKeyPress(s, k); };
    // A new text names no packaging yet.
    Editcodpro->OnChange = [this](TObject *) {
        EditEmb->Clear();
        EditCodBar->Clear();
        EditUveDes->Clear();
    };
    EditQtde->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdeKeyPress(s, k); };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
}

TFormLancConfCega::~TFormLancConfCega()
{
    if (FormLancConfCega == this)
        FormLancConfCega = nullptr;
}

TDataSource *TFormLancConfCega::CriarDataSource()
{
    return &m_dm->DsConfCega;
}

void TFormLancConfCega::FormCreate(TObject *Sender)
{
    // After the base creation, the screen is adapted to the model's kind.
    TFormCRUDDataSet::FormCreate(Sender);
    GroupPedido->SetVisible(!m_modelo->PorCarregamento());
    GroupCarregamento->SetVisible(m_modelo->PorCarregamento());
    // When the model accumulates, each scan counts as 1, so the quantity label and field are
    // hidden.
    LabelQtde->SetVisible(!m_modelo->AcumulaQuantidade());
    EditQtde->SetVisible(!m_modelo->AcumulaQuantidade());
    // The hooks refresh enabling on every state change and the header on every record change.
    // mudouEstado is also called once here so the first display matches estadoAtual.
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { mudouEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *) { MostrarCabecalho(); };
    mudouEstado(estadoAtual);
}

bool TFormLancConfCega::editando() const
{
    const TDataSetState s = m_dm->QConfCega.State();
    return s == dsInsert || s == dsEdit;
}

// Returns the chosen loading or order code from the header row, or 0 when the query is closed or
// has no row; callers treat any value of 0 or less as no target.
int TFormLancConfCega::alvo() const
{
    const TQuery &q = m_dm->QConfCega;
    if (!q.Active() || q.IsEmpty())
        return 0;
    return q.FieldByName(m_modelo->PorCarregamento() ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
        ->AsInteger();
}

// Returns the check's own code, or 0 when there is no header row.
int TFormLancConfCega::cccod() const
{
    const TQuery &q = m_dm->QConfCega;
    return q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("cccod"))->AsInteger() : 0;
}

void TFormLancConfCega::limpaCabecalho()
{
    for (TEdit *e : {EditCarData, EditCarQtdePv, EditCarQtdeEntrega, EditCarValor, EditCarPeso, EditCarSta, EditCliCod,
                     EditCliDes, EditPvData, EditPvValor, EditPvSta})
        e->Clear();
}

void TFormLancConfCega::MostrarCabecalho()
{
    // With no target, the header edits are emptied rather than left showing a previous row.
    if (alvo() <= 0) {
        limpaCabecalho();
        return;
    }
    kv::MostraCabecalhoConfCega(*m_modelo, {EditCarData, EditCarQtdePv, EditCarQtdeEntrega, EditCarValor, EditCarPeso,
                                            EditCarSta, EditCliCod, EditCliDes, EditPvData, EditPvValor, EditPvSta});
}

void TFormLancConfCega::habilitaCabecalho(bool habilitar)
{
    for (TDBEdit *e : {DBEdit1, DBEdit2})
        e->SetReadOnly(!habilitar);
    for (TButton *b : {bbCar, bbPedido})
        b->SetEnabled(habilitar);
}

void TFormLancConfCega::mudouEstado(TEstadoTela)
{
    const bool edicao = editando();
    const bool vazio = !m_dm->QCCI.Active() || m_dm->QCCI.IsEmpty();
    // The target may change while the row is being inserted, or while it is being edited with no
    // count yet. Once QCCI has a row the loading or order is locked, since every count is recorded
    // against it.
    habilitaCabecalho(m_dm->QConfCega.State() == dsInsert || (edicao && vazio));
    // Entry fields are enabled only while the header is in insert or edit, and their colours
    // switch with that state.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelProduto, Editcodpro, LabelQtde, EditQtde})
        w->setEnabled(edicao);
    for (TEdit *e : {Editcodpro, EditQtde})
        e->SetColor(edicao ? clWindow : clBtnFace);
    for (TEdit *e : {EditProDes, EditUveDes})
        e->SetColor(edicao ? clInfoBk : clBtnFace);
}

QString TFormLancConfCega::SQLPesquisa(QObject *Sender) const
{
    // Lookups get the company and the current check code; any other sender yields an empty SQL.
    if (Sender == DBEdit1 || Sender == bbCar)
        return kv::SqlCarregamentosConferencia(CodigoEmpresa, cccod());
    if (Sender == DBEdit2 || Sender == bbPedido)
        return kv::SqlPedidosConferencia(CodigoEmpresa, cccod());
    return {};
}

void TFormLancConfCega::escolheAlvo(TCriadorLookup *lookup, TObject *Sender)
{
    // Nothing happens outside edit, or when the lookup does not complete. The lookup writes the
    // chosen code into the header field, and alvo then reads it from there.
    if (!editando() || !lookup->ExecutarLookup(Sender))
        return;
    const int codigo = alvo();
    if (codigo <= 0)
        return;
    try {
        // The check takes its loading or order under the row's lock, so two
        // workstations cannot open two checks of one loading.
        kv::VinculaAlvoConferencia(cccod(), m_modelo->Tipo(), codigo, CodigoEmpresa, CodigoUsuario);
    } catch (const kv::BaseException &e) {
        // On refusal the header field is reset to 0, so the screen does not keep a target that the
        // server did not bind to this check.
        m_dm->QConfCega.FieldByName(m_modelo->PorCarregamento() ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
            ->SetAsInteger(0);
        limpaCabecalho();
        Mensagem(e.message(), 4);
        return;
    }
    MostrarCabecalho();
}

void TFormLancConfCega::bbCarClick(TObject *Sender)
{
    escolheAlvo(LookupCar, Sender);
}

void TFormLancConfCega::bbPedidoClick(TObject *Sender)
{
    escolheAlvo(LookupPedido, Sender);
}

void TFormLancConfCega::tbNovoClick(TObject *)
{
    TQuery &q = m_dm->QConfCega;
    try {
        // The check exists with its code before anything is counted.
        Controle()->Novo();
        q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
        // The module's scroll handler is run by hand for the new row, as LancarItem and
        // tbGravarClick also do after their changes; Edit then leaves the row open for choosing
        // the target.
        m_dm->QConfCegaAfterScroll(&q);
        q.Edit();
    } catch (const kv::BaseException &e) {
        // Only a row still in insert, that is a failure before Post, is cancelled.
        if (q.State() == dsInsert)
            q.Cancel();
        Mensagem(e.message(), 4);
    }
}

void TFormLancConfCega::tbAlterarClick(TObject *)
{
    // Without a check there is nothing to edit.
    if (cccod() > 0)
        Controle()->Alterar();
}

bool TFormLancConfCega::localizaContado(int produto, int embalagem)
{
    // Finds the counted row for a product and packaging. Locate moves QCCI's cursor to it, which
    // VerificarItemExistente relies on to read or delete that row.
    TQuery &i = m_dm->QCCI;
    if (!i.Active() || i.IsEmpty())
        return false;
    return i.Locate(QStringLiteral("cciprocod;cciuvecod"), QVariantList{produto, embalagem});
}

bool TFormLancConfCega::LocalizarProduto()
{
    // Returning false here stops EditcodproExit before anything is counted.
    if (PesquisaAberta)
        return false;
    const QString texto = Editcodpro->Text().trimmed();
    // An empty field clears the hidden packaging, the descriptions and the barcode, and counts
    // nothing.
    if (texto.isEmpty()) {
        for (TEdit *e : {EditEmb, EditProDes, EditUveDes, EditCodBar})
            e->Clear();
        return false;
    }
    const bool carregamento = m_modelo->PorCarregamento();
    // The CTE p binds the typed text, the company and the target once. The queries then refer to
    // them as p.txt, p.emp and p.cod, which is also what itensDoAlvo expects.
    const QString p = QStringLiteral("with p as (select cast(:0 as varchar) as txt, cast(:1 as integer) as emp, "
                                     "cast(:2 as integer) as cod) ");
    // With a packaging already chosen, the field holds a product code rather than a barcode. The
    // row is read again by product and packaging code, and an empty description, as when no row
    // matches, means not found.
    if (!EditEmb->Text().isEmpty()) {
        const QVariantList linha =
            RetornaValor(p + QStringLiteral("select prodes, uvedes, uvecodbar from p, pro join uve on uveprocod = procod "
                                            "where procod = cast(p.txt as integer) and uvecod = cast(:3 as integer) and ")
                             + itensDoAlvo(carregamento),
                         QVariantList{texto, CodigoEmpresa, alvo(), EditEmb->Text()})
                .toList();
        EditProDes->SetText(linha.value(0).toString());
        EditUveDes->SetText(linha.value(1).toString());
        EditCodBar->SetText(linha.value(2).toString());
        return !linha.value(0).toString().isEmpty();
    }
    // Otherwise the text is read as a barcode. The query takes one packaging with that barcode
    // among the target's items, with both the packaging and the company's stock row marked for
    // sale. Position 3 counts how many of that product's packagings for sale in the target share
    // the barcode. Example: a barcode on packagings 3 and 7 of product 120, both ordered, gives
    // procod 120 and count 2, so the chooser below opens.
    const QVariantList linha =
        RetornaValor(p + QStringLiteral("select prodes, uvecod, uvedes, (select count(distinct u2.uvecod) from uve u2 "
                                        "where u2.uveprocod = procod and u2.uvecodbar = p.txt and u2.uvedispven = 'S' "
                                        "and exists (select 1 from pv join pvi on pvipvcod = pvcod and pvipvempparcod = "
                                        "pvempparcod where pvempparcod = p.emp and ")
                         + (carregamento ? QStringLiteral("pvcarcod = p.cod") : QStringLiteral("pvcod = p.cod"))
                         + QStringLiteral(" and pviprocod = procod and pviuvecod = u2.uvecod)), procod, uvecodbar from "
                                          "p, pro join est on estprocod = procod join uve on uveprocod = procod where "
                                          "estempparcod = p.emp and estdispven = 'S' and uvedispven = 'S' and "
                                          "uvecodbar = p.txt and ")
                         + itensDoAlvo(carregamento) + QStringLiteral(" limit 1"),
                     QVariantList{texto, CodigoEmpresa, alvo()})
            .toList();
    // No row reads as a row of empty values: product 0.
    if (linha.value(4).toInt() <= 0) {
        Editcodpro->Clear();
        EditUveDes->Clear();
        EditProDes->SetText(QStringLiteral("Produto não presente nesse romaneio."));
        Editcodpro->setFocus();
        QApplication::beep();
        return false;
    }
    // The product field is rewritten before the packaging fields are filled, because its change
    // handler clears EditEmb, EditCodBar and EditUveDes.
    Editcodpro->SetText(linha.value(4).toString());
    EditProDes->SetText(linha.value(0).toString());
    EditEmb->Clear();
    // Only a single matching packaging is taken directly.
    if (linha.value(3).toInt() == 1) {
        EditEmb->SetText(linha.value(1).toString());
        EditUveDes->SetText(linha.value(2).toString());
        EditCodBar->SetText(linha.value(5).toString());
        return true;
    }
    // A barcode shared by packagings of the product: the checker chooses.
    QStringList escolhida;
    // The chooser lists every packaging for sale of the product among the target's items, not only
    // those sharing the barcode, ordered by description. The company, target and product code are
    // written into the text as numbers.
    const QString sql =
        QStringLiteral("select procod as \"Código\", uvecod as \"EmbCod\", prodes as \"Descrição\", uvedes as "
                       "\"Embalagem\", uvecodbar as \"Código_Barras\", proref as \"Referência\" from pro join uve on "
                       "uveprocod = procod where procod = ")
        + QString::number(linha.value(4).toInt())
        + QStringLiteral(" and uvedispven = 'S' and prodes like :0 and exists (select 1 from pv join pvi on pvipvcod = "
                         "pvcod and pvipvempparcod = pvempparcod where pvempparcod = ")
        + QString::number(CodigoEmpresa) + (carregamento ? QStringLiteral(" and pvcarcod = ") : QStringLiteral(" and pvcod = "))
        + QString::number(alvo()) + QStringLiteral(" and pviprocod = procod and pviuvecod = uvecod) order by prodes");
    // A cancelled choice returns false and leaves the packaging empty. Columns 1, 3 and 4 of the
    // chosen row are its packaging code, packaging description and barcode.
    if (!kv::EscolheLinhaBusca(sql, escolhida))
        return false;
    EditEmb->SetText(escolhida.value(1));
    EditUveDes->SetText(escolhida.value(3));
    EditCodBar->SetText(escolhida.value(4));
    return true;
}

void TFormLancConfCega::VerificarItemExistente()
{
    // A question is asked only when the product and packaging have already been counted; otherwise
    // the quantity field simply waits for input.
    if (!localizaContado(Editcodpro->Text().toInt(), EditEmb->Text().toInt()))
        return;
    const QString r = RegistroExistente();
    // Alter loads the counted quantity so it can be typed again. Delete removes the row from QCCI,
    // and the removal is applied by the next LancarItem or by saving. Any other answer drops the
    // scan; delete and other answers both clear the entry line.
    if (r == QLatin1String("mrAlterar")) {
        EditQtde->SetText(m_dm->QCCI.FieldByName(QStringLiteral("cciqtde"))->AsString());
        EditQtde->setFocus();
    } else if (r == QLatin1String("mrExcluir")) {
        m_dm->QCCI.Delete();
        Panel1Exit(nullptr);
    } else {
        Panel1Exit(nullptr);
    }
}

bool TFormLancConfCega::LancarItem(int produto, int embalagem, const kv::Decimal &qtde)
{
    // Every field of the count is read at call time, so the target must already be set and the
    // caller must already have located the product.
    kv::ContagemConferencia c;
    c.cccod = cccod();
    c.empresa = CodigoEmpresa;
    c.tipo = m_modelo->Tipo();
    c.codigo = alvo();
    c.produto = produto;
    c.embalagem = embalagem;
    c.qtde = qtde;
    c.acumula = m_modelo->AcumulaQuantidade();
    c.usuario = CodigoUsuario;
    try {
        // A removal still pending goes first, so the count starts from it.
        if (m_dm->QCCI.UpdatesPending()) {
            m_dm->QCCI.ApplyUpdates();
            m_dm->QCCI.CommitUpdates();
        }
        kv::LancaItemConferencia(c);
    } catch (const kv::BaseException &e) {
        // Focus goes to where the refusal most likely lies. With no target it goes to the target's
        // code field; with a non-positive quantity for a located product and packaging it goes to
        // the quantity field; otherwise it returns to the product field.
        if (c.codigo <= 0)
            (m_modelo->PorCarregamento() ? DBEdit1 : DBEdit2)->setFocus();
        else if (qtde.sign() <= 0 && produto > 0 && embalagem > 0)
            EditQtde->setFocus();
        else {
            // The next scan replaces what the field shows.
            QApplication::beep();
            Editcodpro->setFocus();
            Editcodpro->selectAll();
        }
        Mensagem(e.message(), 4);
        return false;
    }
    // After a successful count the entry line is cleared, which also decides again whether the
    // target may still change.
    m_dm->QConfCegaAfterScroll(&m_dm->QConfCega);
    Panel1Exit(nullptr);
    return true;
}

void TFormLancConfCega::EditcodproExit(TObject *)
{
    // Only runs while the header is in insert or edit.
    if (!editando())
        return;
    if (alvo() <= 0) {
        // Warns about the missing target only when something was typed.
        if (!Editcodpro->Text().trimmed().isEmpty())
            Mensagem(m_modelo->PorCarregamento() ? QStringLiteral("É necessário escolher um carregamento.")
                                                 : QStringLiteral("É necessário escolher um Pedido."),
                     4);
        return;
    }
    if (!LocalizarProduto())
        return;
    // Accumulating models record 1 for each scan and go back to the product field for the next
    // scan. Other models move on to the quantity field, where an earlier count of the same item
    // can first be changed or removed.
    if (m_modelo->AcumulaQuantidade()) {
        EditQtde->SetText(QStringLiteral("1"));
        LancarItem(Editcodpro->Text().toInt(), EditEmb->Text().toInt(), kv::Decimal(1));
        Editcodpro->setFocus();
    } else {
        EditQtde->setFocus();
        VerificarItemExistente();
    }
}

void TFormLancConfCega::EditcodproKeyPress(TObject *, QChar &Key)
{
    if (Key == QLatin1Char(' '))
        Key = QChar();
}

void TFormLancConfCega::EditQtdeKeyPress(TObject *, QChar &Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    Key = QChar();
    kv::Decimal q;
    // Not a number counts as 0.
    if (!kv::LeNumeroDigitado(EditQtde->Text(), &q))
        q = kv::Decimal();
    // The packaging comes from the hidden EditEmb, which was set when the product was located.
    LancarItem(Editcodpro->Text().toInt(), EditEmb->Text().toInt(), q);
    Editcodpro->setFocus();
}

void TFormLancConfCega::Panel1Exit(TObject *)
{
    // Clears the entry line and the hidden packaging, and unlocks the target only when no count
    // remains.
    for (TEdit *e : {Editcodpro, EditEmb, EditCodBar, EditQtde, EditProDes, EditUveDes})
        e->Clear();
    habilitaCabecalho(!m_dm->QCCI.Active() || m_dm->QCCI.IsEmpty());
}

void TFormLancConfCega::DBGrid1DblClick(TObject *)
{
    // An item can only be removed while editing and with a current item. The row is deleted from
    // QCCI's cache and reaches the database with the next count or with the save.
    if (!editando() || !m_dm->QCCI.Active() || m_dm->QCCI.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir este registro"), 16) != mrYes)
        return;
    m_dm->QCCI.Delete();
    // Deleting the last count unlocks the target again.
    habilitaCabecalho(m_dm->QCCI.IsEmpty());
}

void TFormLancConfCega::CompletarItens()
{
    // Called only from tbGravarClick, inside its transaction and after the header has been
    // applied.
    kv::CompletaItensConferencia(cccod(), m_modelo->Tipo(), alvo(), CodigoEmpresa, CodigoUsuario);
}

void TFormLancConfCega::tbGravarClick(TObject *)
{
    TQuery &q = m_dm->QConfCega;
    if (!editando())
        return;
    // Saving needs at least one count and a chosen target; each refusal leaves the row in edit.
    if (!m_dm->QCCI.Active() || m_dm->QCCI.IsEmpty()) {
        Mensagem(QStringLiteral("É necessário lançar pelo menos um item na conferência."), 4);
        return;
    }
    if (alvo() <= 0) {
        Mensagem(m_modelo->PorCarregamento() ? QStringLiteral("É necessário escolher um carregamento.")
                                             : QStringLiteral("É necessário escolher um Pedido."),
                 4);
        return;
    }
    // Clearing the product field also clears the hidden packaging through the field's change
    // handler.
    Editcodpro->Clear();
    try {
        q.Post();
        // The header, the completed items and any pending item removals go in one transaction. On
        // any error it is rolled back and the error is rethrown. The caches are committed only
        // after the database commit, so a failed save keeps its changes and can be tried again.
        TControleTransacao::IniciarTransacao(this);
        try {
            q.ApplyUpdates();
            CompletarItens();
            if (m_dm->QCCI.UpdatesPending())
                m_dm->QCCI.ApplyUpdates();
            TControleTransacao::ConfirmarTransacao(this);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
        q.CommitUpdates();
        m_dm->QCCI.CommitUpdates();
        m_dm->QConfCegaAfterScroll(&q);
    } catch (const kv::BaseException &e) {
        // A refusal after Post puts the row back in edit so it can be corrected. Only
        // kv::BaseException is handled here.
        if (q.State() == dsBrowse)
            q.Edit();
        Mensagem(e.message(), 4);
    }
}

void TFormLancConfCega::tbExcluirClick(TObject *)
{
    const int codigo = cccod();
    if (codigo <= 0)
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa conferência?"), 16) != mrYes)
        return;
    try {
        // The server removes the check first. Only after that are the local pending changes
        // discarded and both queries closed, so a refused removal leaves the screen as it was.
        kv::ExcluiConferencia(codigo, CodigoEmpresa);
        TQuery &q = m_dm->QConfCega;
        if (q.State() != dsBrowse)
            q.Cancel();
        q.CancelUpdates();
        m_dm->QCCI.CancelUpdates();
        q.Close();
        m_dm->QCCI.Close();
        limpaCabecalho();
        q.Params[0].SetAsInteger(0);
        AbreTabela(&q);
        Mensagem(QStringLiteral("Conferência excluída com sucesso!"), 8);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormLancConfCega::tbBuscarClick(TObject *)
{
    // After a search picks a check, focus goes to the target code field that matches the model's
    // kind.
    if (Pesquisa(m_modelo->SqlBusca, &m_dm->DsConfCega, nullptr, true))
        (m_modelo->PorCarregamento() ? DBEdit1 : DBEdit2)->setFocus();
}

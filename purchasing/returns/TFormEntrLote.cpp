/*
 * Maintains the lot split of the lot-controlled items of a recorded entry invoice.
 * tbNovaEntradaClick picks an invoice and Abre loads it. carrega reads the header, a snapshot of
 * the stored lots (m_anteriores), a working copy (m_lotes) and the items. Choosing an item filters
 * the lot grid to that item's product and packaging. The lot panel edits only m_lotes.
 * tbGravarClick checks the sums, writes the lots against the snapshot and reloads. m_editando
 * controls which controls are enabled and what Escape and closing ask.
 */
#include "purchasing/returns/TFormEntrLote.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "purchasing/returns/RotinasRetorno.h"

#include <QVariantList>

// The destructor clears this pointer only when it points to the instance being destroyed.
TFormEntrLote *FormEntrLote = nullptr;

namespace {

TEdit *campoEntrLote(QWidget *pai, const char *rotulo, int x, int y, int largura, bool leitura = true)
{
    return kv::EditRotulado(pai, QString::fromUtf8(rotulo), x, y, largura, leitura);
}

// The lot code is bound as :0 while the product number is written into the text, so ValidaCodigo
// only accepts lots of the current item's product.
QString lotePorCodigo(int produto)
{
    return QStringLiteral("select lotedes as Descrição from lote where lotecod = :0 and loteprocod = ")
           + QString::number(produto);
}

// The cast lets the like filter apply to the description; results are limited to the same product
// as the lookup by code.
QString loteBusca(int produto)
{
    return QStringLiteral("select lotecod as Código,lotedes as Descrição,lotepartida as Partida, lotedtfab as "
                          "Fabricacao,lotedtvenc as Vencimento from lote where Cast(lotedes as varchar(100)) like :0 and "
                          "loteprocod = ")
           + QString::number(produto) + QStringLiteral(" order by Descrição");
}

} // namespace

TFormEntrLote::TFormEntrLote(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEntrLote"));
    SetCaption(QStringLiteral("Manutenção de Entrada de Lote"));
    resize(860, 620);
    PanelTitulo = new TPanel(this, kv::TituloEntradaLote());
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovaEntrada = new TToolButton(ToolBar1, QStringLiteral("tbNovaEntrada"), QStringLiteral("&Nova Entrada"));
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(100, 36);
    auto *corpo = new TPanel(this);
    corpo->SetAlign(alClient);
    EditOperacao = campoEntrLote(corpo, "Operação", 8, 4, 260);
    EditNumero = campoEntrLote(corpo, "Número", 276, 4, 80);
    EditSerie = campoEntrLote(corpo, "Série", 364, 4, 50);
    EditEmissao = campoEntrLote(corpo, "Emissão", 422, 4, 130);
    EditSaida = campoEntrLote(corpo, "Saída", 560, 4, 130);
    EditLancamento = campoEntrLote(corpo, "Lançamento", 698, 4, 150);
    EditFornecedor = campoEntrLote(corpo, "Fornecedor", 8, 48, 400);
    EditCNPJ = campoEntrLote(corpo, "CNPJ", 416, 48, 160);
    GridItens = new TStringGrid(corpo);
    GridItens->SetBounds(8, 96, 840, 180);
    GridItens->SetColCount(8);
    GridItens->SetTitles({QStringLiteral("Código"), QStringLiteral("Embalagem"), QStringLiteral("Referência"),
                          QStringLiteral("Descrição"), QStringLiteral("Embalagem"), QStringLiteral("Mult"),
                          QStringLiteral("Qtde. Pend."), QStringLiteral("Qtde")});
    GridLotes = new TStringGrid(corpo);
    GridLotes->SetBounds(8, 284, 840, 180);
    GridLotes->SetColCount(5);
    GridLotes->SetTitles({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Partida"),
                          QStringLiteral("Qtde. Pend."), QStringLiteral("Qtde")});
    // Only the lot and quantity fields are editable; the header fields are read-only.
    EditLote = campoEntrLote(corpo, "Lote", 8, 470, 80, false);
    bbLote = new TBitBtn(corpo, QStringLiteral("..."));
    bbLote->SetBounds(90, 486, 24, 24);
    EditLoteDes = campoEntrLote(corpo, "", 118, 470, 300);
    bbLoteNovo = new TBitBtn(corpo, QStringLiteral("+"));
    bbLoteNovo->SetBounds(422, 486, 24, 24);
    EditQtde = campoEntrLote(corpo, "Qtde.", 454, 470, 100, false);
    EditQtdePend = campoEntrLote(corpo, "Qtde. Pend.", 562, 470, 100, false);

    tbNovaEntrada->OnClick = [this](TObject *) { tbNovaEntradaClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    // This screen's help has no topic of its own: the general one, as its F1.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    GridItens->OnSelectCell = [this](TObject *) { SelecionaItem(GridItens->currentRow()); };
    GridLotes->OnDblClick = [this](TObject *) { GridLotesDblClick(); };
    EditLote->OnExit = [this](TObject *) { EditLoteExit(); };
    bbLote->OnClick = [this](TObject *) { bbLoteClick(); };
    // Opens the lot registration screen by its registered name.
    bbLoteNovo->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormLote")); };
    // Enter is let through here, unlike the dialog's quantity filter, so the Qtde. field's handler
    // can catch it.
    const auto soNumero = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QLatin1Char(',') && k != QChar(8) && k != QChar(13))
            k = QChar();
    };
    EditQtdePend->OnKeyPress = soNumero;
    EditQtde->OnKeyPress = [this, soNumero](TObject *s, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            ConfirmarLote();
            return;
        }
        soNumero(s, k);
    };
    // The dates checked are the ones stored on the invoice, not the text in the field. A failed
    // check only shows a message and blocks nothing.
    EditSaida->OnExit = [this](TObject *) {
        const QVariantList d = RetornaValor(QStringLiteral("select nfdtsai, nfdtemi, nfcadhorario from nf where nfcod "
                                                           "= :0"),
                                            m_nfcod)
                                   .toList();
        if (m_nfcod <= 0)
            return;
        if (kv::SaidaAntesDaEmissao(d.value(1).toDateTime(), d.value(0).toDateTime()))
            Mensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."), 4);
        else if (kv::DataPosteriorAoDia(d.value(0).toDateTime(), d.value(2).toDateTime()))
            Mensagem(QStringLiteral("A data de saída não pode ser posterior à data atual."), 4);
    };
    SetKeyPreview(true);
    // Outside edit state, Escape closes the screen. In edit state, after confirmation, it drops
    // the panel changes by reloading the stored lots.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_F1)
            Application().HelpContext(0);
        if (k != VK_ESCAPE)
            return;
        k = 0;
        if (!m_editando) {
            Close();
        } else if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
            // The lots go back to what the entry holds, in browse state.
            m_editando = false;
            carrega();
            habilita();
        }
    };
    // Outside edit state the close goes ahead untouched. Otherwise r == 7 closes without saving, r
    // == 6 closes only if the save succeeds, and any other answer keeps the screen open.
    OnCloseQuery = [this](TObject *, bool &pode) {
        if (!m_editando)
            return;
        const int r = Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        pode = r == 7 || (r == 6 && tbGravarClick());
    };
    // The screen starts in browse state with the lot panel disabled.
    habilita();
}

TFormEntrLote::~TFormEntrLote()
{
    if (FormEntrLote == this)
        FormEntrLote = nullptr;
}

// The pending field and the pending columns (column 6 of the items, column 3 of the lots) are
// shown only for operations of type DC. The indexes must match the titles set in the constructor.
void TFormEntrLote::habilita()
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditLote, bbLote, EditQtde, EditQtdePend})
        w->setEnabled(m_editando);
    tbGravar->SetEnabled(m_editando);
    tbNovaEntrada->SetEnabled(!m_editando);
    EditQtdePend->setVisible(m_pendente);
    GridItens->setColumnHidden(6, !m_pendente);
    GridLotes->setColumnHidden(3, !m_pendente);
}

// Lists the company's entry invoices with status NA, emission type T and an operation type other
// than AJ, having at least one lot-controlled product. :0 is the search text and :1 is the
// company. The first column of the chosen row is nfcod.
void TFormEntrLote::tbNovaEntradaClick()
{
    QStringList linha;
    const QString sql = QStringLiteral(
        "select distinct nfcod,nfnum,nfserie,nfparcod as Parceiro, pardes as Razao,nfcadhorario as Dt_Lanc,nfvl as valor "
        "from nf join nfi on nfinfcod = nfcod join pro on procod = nfiprocod join est on estprocod = procod and "
        "estempparcod = nfempparcod and estusacontrolelote = 'S' join par on nftipoemissao = 'T' and nfempparcod=:1 "
        "and parcod=nfparcod join opnf on opnfcod=nfopnfcod and opnfnat='E' and nfsta = 'NA' and opnftopnfcod <> 'AJ' "
        "where cast(nfcod as varchar(100)) like :0 order by nfcod desc");
    // Cancelling or getting an empty row leaves the current entry as it is.
    if (!kv::EscolheLinhaBuscaParametros(sql, QVariantList{CodigoEmpresa}, linha) || linha.isEmpty())
        return;
    Abre(linha.value(0).toInt());
}

// Calling this replaces any unsaved lot changes with the lots stored for the entry.
void TFormEntrLote::Abre(int nfcod)
{
    m_nfcod = nfcod;
    m_pendente = RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod = (select nfopnfcod from nf "
                                             "where nfcod = :0)"),
                              nfcod)
                     .toString()
                     .trimmed()
                 == QLatin1String("DC");
    carrega();
    m_editando = true;
    habilita();
}

void TFormEntrLote::carrega()
{
    const QVariantList h = RetornaValor(
        QStringLiteral("select (select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) from "
                       "opnf where opnfcod=nfopnfcod) as opnfdes, nfnum, nfserie, nfdtemi, nfdtsai, nfcadhorario, "
                       "(select pardes from par where parcod=nfparcod) as pardes, (select parcnpjcpf from par where "
                       "parcod=nfparcod) as cnpj from nf where nfcod = :0"),
        m_nfcod).toList();
    EditOperacao->SetText(h.value(0).toString());
    EditNumero->SetText(h.value(1).toString());
    EditSerie->SetText(h.value(2).toString());
    EditEmissao->SetText(h.value(3).toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    EditSaida->SetText(h.value(4).toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    EditLancamento->SetText(h.value(5).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    EditFornecedor->SetText(h.value(6).toString());
    EditCNPJ->SetText(h.value(7).toString());
    // The snapshot: what the next save writes off.
    m_anteriores = kv::CarregarLotesAnteriores(m_nfcod);
    // Edits go to this copy; the snapshot stays untouched until the next save.
    m_lotes = m_anteriores;
    m_itens = kv::ItensLoteEntrada(m_nfcod);
    GridItens->SetRowCount(static_cast<int>(m_itens.size()));
    for (int i = 0; i < m_itens.size(); ++i) {
        const kv::ItemLoteEntrada &it = m_itens[i];
        const QStringList v{QString::number(it.produto), QString::number(it.embalagem), it.referencia, it.descricao,
                            it.embalagemDes, it.mult.toString(), it.qtdeDevolPend.toBr(2), it.qtde.toBr(2)};
        for (int k = 0; k < v.size(); ++k)
            GridItens->SetCells(k, i, v[k]);
    }
    // Selects the first item, or none when the entry has no items.
    SelecionaItem(m_itens.isEmpty() ? -1 : 0);
}

// Returns null when no item is selected or the index is out of range; every caller except
// alterarExcluirLote stops on null.
const kv::ItemLoteEntrada *TFormEntrLote::itemAtual() const
{
    return m_item >= 0 && m_item < m_itens.size() ? &m_itens[m_item] : nullptr;
}

// Clearing the panel keeps a lot typed for the previous item from being confirmed for the new one.
void TFormEntrLote::SelecionaItem(int linha)
{
    m_item = linha;
    limpaPainel();
    mostraLotes();
}

// Shows the lots matching the current item's product and packaging. Each row reads its lot
// description and partida with one query per lot.
void TFormEntrLote::mostraLotes()
{
    const kv::ItemLoteEntrada *it = itemAtual();
    QList<const TNFILote *> lotes;
    if (it)
        for (const TNFILote &l : m_lotes)
            if (l.produto == it->produto && l.embalagem == it->embalagem)
                lotes << &l;
    GridLotes->SetRowCount(static_cast<int>(lotes.size()));
    for (int i = 0; i < lotes.size(); ++i) {
        const QVariantList d =
            RetornaValor(QStringLiteral("select lotedes,lotepartida from lote where lotecod = :0"), lotes[i]->lote).toList();
        const QStringList v{QString::number(lotes[i]->lote), d.value(0).toString(), d.value(1).toString(),
                            lotes[i]->qtdePend.toBr(2), lotes[i]->qtde.toBr(2)};
        for (int k = 0; k < v.size(); ++k)
            GridLotes->SetCells(k, i, v[k]);
    }
}

void TFormEntrLote::limpaPainel()
{
    for (TEdit *e : {EditLote, EditLoteDes, EditQtde, EditQtdePend})
        e->SetText(QString());
    m_loteLembrado.clear();
}

// m_loteLembrado keeps leaving an unchanged field from validating again. After a successful
// validation, a lot already listed for the item is offered for change or removal.
void TFormEntrLote::EditLoteExit()
{
    const kv::ItemLoteEntrada *it = itemAtual();
    const QString texto = EditLote->Text().trimmed();
    if (!it || texto.isEmpty() || texto == m_loteLembrado)
        return;
    if (ValidaCodigo(nullptr, EditLote, {EditLoteDes}, lotePorCodigo(it->produto), loteBusca(it->produto), nullptr,
                         false, true)) {
        m_loteLembrado = EditLote->Text().trimmed();
        alterarExcluirLote();
    }
}

void TFormEntrLote::bbLoteClick()
{
    const kv::ItemLoteEntrada *it = itemAtual();
    if (!it)
        return;
    if (Localiza(nullptr, {EditLote}, {EditLoteDes}, loteBusca(it->produto), false, true, true)) {
        m_loteLembrado = EditLote->Text().trimmed();
        alterarExcluirLote();
    }
}

// Reuses the exit path. If the code equals the remembered one, nothing happens.
void TFormEntrLote::GridLotesDblClick()
{
    const int linha = GridLotes->currentRow();
    if (linha < 0)
        return;
    EditLote->SetText(GridLotes->Cells(0, linha));
    EditLoteExit();
}

// Both callers have already checked that an item is selected. Lot text that is not a number
// becomes 0. Only the first match is handled, and any other answer leaves the panel as it is.
void TFormEntrLote::alterarExcluirLote()
{
    const kv::ItemLoteEntrada *it = itemAtual();
    const int lote = EditLote->Text().trimmed().toInt();
    for (int i = 0; i < m_lotes.size(); ++i) {
        const TNFILote &l = m_lotes[i];
        if (l.produto != it->produto || l.embalagem != it->embalagem || l.lote != lote)
            continue;
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            EditQtde->SetText(l.qtde.toBr(2));
            EditQtdePend->SetText(l.qtdePend.toBr(2));
        } else if (escolha == QLatin1String("mrExcluir")) {
            m_lotes.removeAt(i);
            limpaPainel();
            mostraLotes();
        }
        return;
    }
}

// Each failure shows its message and puts the focus on the field concerned. An empty pending
// quantity counts as zero. A pending quantity above the quantity is rejected, for example 12
// pending out of 10.
void TFormEntrLote::ConfirmarLote()
{
    const auto recusa = [](const QString &texto, TEdit *e) {
        Mensagem(texto, 4);
        e->SetFocus();
    };
    if (EditLote->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Lote."), EditLote);
    // The batch is a whole number, never stored as 0 when it is not.
    int lote = 0;
    if (!kv::LeInteiroDigitado(EditLote->Text(), &lote))
        return recusa(ValorInvalidoCampo(QStringLiteral("Lote")), EditLote);
    kv::Decimal qtde, pend;
    if (EditQtde->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a Quantidade."), EditQtde);
    if (!kv::LeNumeroDigitado(EditQtde->Text().trimmed(), &qtde))
        return recusa(ValorInvalidoCampo(QStringLiteral("Qtde.")), EditQtde);
    if (!EditQtdePend->Text().trimmed().isEmpty() && !kv::LeNumeroDigitado(EditQtdePend->Text().trimmed(), &pend))
        return recusa(QStringLiteral("A quantidade pendente não pode ser maior do que a quantidade."), EditQtdePend);
    if (pend > qtde)
        return recusa(QStringLiteral("A quantidade pendente não pode ser maior do que a quantidade."), EditQtdePend);
    const kv::ItemLoteEntrada *it = itemAtual();
    // Outside edit state, or with no item selected, the checks still run but nothing is stored.
    if (!m_editando || !it)
        return;
    // Packaging, unit and multiple are taken from the item, so the lot matches its item by product
    // and packaging.
    TNFILote novo{it->produto, lote, qtde, pend, it->embalagem, it->embalagemDes, it->unidade, it->mult};
    // A lot with the same product, packaging and code is overwritten; otherwise the new lot is
    // appended.
    bool trocado = false;
    for (TNFILote &l : m_lotes) {
        if (l.produto == novo.produto && l.embalagem == novo.embalagem && l.lote == novo.lote) {
            l = novo;
            trocado = true;
        }
    }
    if (!trocado)
        m_lotes << novo;
    limpaPainel();
    mostraLotes();
    EditLote->SetFocus();
}

// Returns whether the save happened, which OnCloseQuery needs to allow closing. The sums are
// checked first. On an exception the screen stays in edit state with m_lotes intact. On success it
// reloads, which takes a new snapshot.
bool TFormEntrLote::tbGravarClick()
{
    if (!m_editando)
        return false;
    const QString recusa = kv::RecusaSomaLotes(m_itens, m_lotes);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return false;
    }
    try {
        kv::GravaLotesEntrada(m_nfcod, m_anteriores, m_lotes, CodigoUsuario);
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
        return false;
    }
    m_editando = false;
    carrega();
    habilita();
    return true;
}

/*
 * Runs the blind receipt count of an entry invoice through kv::EntradaCega. A search opens the
 * invoice's pending count into m_contagem, which the screen keeps while it works on that count. In
 * edit mode the checker types or scans a code in EditProduto. Leaving that field resolves the code
 * to a product and packaging in m_produto, and Enter in the conferred quantity launches the item.
 * Saving ends edit mode. Approval, or a refusal that finds the count no longer pending, drops the
 * count, and habilita keeps the buttons in line with both states.
 */
#include "purchasing/entry/TFormEntrCega.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>

TFormEntrCega *FormEntrCega = nullptr;

namespace {

// Places a caption 16 pixels above an edit of the same width. Edits are read-only unless leitura
// is false, as for the product and the two quantities.
TEdit *campo(QWidget *pai, const char *rotulo, int x, int y, int largura, bool leitura = true)
{
    auto *l = new TLabel(pai, QString::fromUtf8(rotulo));
    l->SetBounds(x, y, largura, 16);
    auto *e = new TEdit(pai);
    e->SetBounds(x, y + 16, largura, 24);
    e->SetReadOnly(leitura);
    return e;
}

} // namespace

TFormEntrCega::TFormEntrCega(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEntrCega"));
    SetCaption(QStringLiteral("Entrada Cega"));
    resize(820, 560);
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbAprovar = new TToolButton(ToolBar1, QStringLiteral("tbAprovar"), QStringLiteral("&Aprovar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir Espelho"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    ToolBar1->SetButtonSize(100, 36);

    auto *corpo = new TPanel(this);
    corpo->SetAlign(alClient);
    GroupNota = new TGroupBox(corpo, QStringLiteral("Nota Fiscal"));
    GroupNota->SetBounds(8, 8, 800, 70);
    EditNumero = campo(GroupNota, "Número", 8, 18, 80);
    EditSerie = campo(GroupNota, "Série", 96, 18, 50);
    EditCliente = campo(GroupNota, "Cliente", 154, 18, 70);
    EditClienteDes = campo(GroupNota, "", 230, 18, 260);
    EditData = campo(GroupNota, "Data", 498, 18, 150);
    EditValor = campo(GroupNota, "Valor", 656, 18, 130);
    EditProduto = campo(corpo, "Produto", 8, 86, 140, false);
    EditProdutoDes = campo(corpo, "", 156, 86, 300);
    EditEmbalagemDes = campo(corpo, "", 464, 86, 140);
    EditQtdeConfer = campo(corpo, "Qtde. Confer.", 612, 86, 90, false);
    EditQtdeDevol = campo(corpo, "Qtde. Devol.", 710, 86, 90, false);
    auto *grupo = new TGroupBox(corpo, QStringLiteral("Produtos"));
    grupo->SetBounds(8, 134, 800, 360);
    DBGridProdutos = new TDBGrid(grupo);
    DBGridProdutos->SetBounds(8, 20, 784, 330);
    // Lists only items already counted (conferred quantity above 0) of the count whose code fills
    // :0. The aliases become the grid's headers, and DBGridProdutosDblClick reads the product back
    // through the "Produto" alias.
    QueryConferidos.SetDatabase(vuzov);
    QueryConferidos.SQL.SetText(QStringLiteral(
        "select uvecodbar as \"Cód. Barras\", entrcegaiprocod as \"Produto\", prodes as \"Descrição\", uvedes as "
        "\"Embalagem\", entrcegaiqtdenf as \"Qtde. Nota\", entrcegaiqtdedevol as \"Qtde. Dev.\", "
        "entrcegaiqtdeconfer as \"Qtde. Conf.\" from entrcegai join pro on procod = entrcegaiprocod join uve on "
        "uvecod = entrcegaiuvecod and uveprocod = entrcegaiprocod where entrcegaientrcegacodigo = :0 and "
        "entrcegaiqtdeconfer > 0 order by entrcegaiprocod"));
    DsConferidos.SetDataSet(&QueryConferidos);
    DBGridProdutos->SetDataSource(&DsConferidos);

    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    // Edit mode starts only when a count is open; without one, m_editando stays false.
    tbAlterar->OnClick = [this](TObject *) {
        m_editando = m_contagem.has_value();
        habilita();
    };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbAprovar->OnClick = [this](TObject *) { tbAprovarClick(); };
    tbImprimir->OnClick = [this](TObject *) { tbImprimirClick(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    EditProduto->OnExit = [this](TObject *) { EditProdutoExit(); };
    DBGridProdutos->OnDblClick = [this](TObject *) { DBGridProdutosDblClick(); };
    // Enter in the conferred quantity launches the item. The key is cleared so the edit does not
    // also handle it.
    EditQtdeConfer->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            LancaItem();
        }
    };
    habilita();
}

TFormEntrCega::~TFormEntrCega()
{
    if (FormEntrCega == this)
        FormEntrCega = nullptr;
}

void TFormEntrCega::habilita()
{
    // Two states drive the controls. With a count and not editing, Alterar, Aprovar and Imprimir
    // are on. While editing, only Gravar and the three entry fields are.
    for (TEdit *e : {EditProduto, EditQtdeConfer, EditQtdeDevol})
        e->SetEnabled(m_editando);
    tbAlterar->SetEnabled(m_contagem.has_value() && !m_editando);
    tbGravar->SetEnabled(m_editando);
    tbAprovar->SetEnabled(m_contagem.has_value() && !m_editando);
    tbImprimir->SetEnabled(m_contagem.has_value() && !m_editando);
}

void TFormEntrCega::Abre(int nfcod)
{
    // Abre yields no count when the invoice has none pending. The header fields are then emptied
    // and the grid stays closed.
    m_contagem = kv::EntradaCega::Abre(nfcod);
    m_editando = false;
    const QVariantList nota =
        RetornaValor(QStringLiteral("select nfnum,nfserie,parcod,pardes,nfcadhorario,nfvl from nf      join par on "
                                    "parcod = nfparcod where nfcod = :0"),
                     nfcod)
            .toList();
    // The six header edits take the query's six columns in order, from nfnum to nfvl.
    TEdit *edits[] = {EditNumero, EditSerie, EditCliente, EditClienteDes, EditData, EditValor};
    for (int i = 0; i < 6; ++i)
        edits[i]->SetText(m_contagem ? nota.value(i).toString() : QString());
    limpaPainel();
    recarrega();
    habilita();
}

void TFormEntrCega::recarrega()
{
    QueryConferidos.Close();
    // Without a count the grid is left closed and empty.
    if (!m_contagem)
        return;
    QueryConferidos.Params[0].SetAsInteger(m_contagem->Codigo());
    AbreTabela(&QueryConferidos);
}

void TFormEntrCega::limpaPainel()
{
    m_produto = {};
    for (TEdit *e : {EditProduto, EditProdutoDes, EditEmbalagemDes, EditQtdeConfer, EditQtdeDevol})
        e->SetText(QString());
}

void TFormEntrCega::tbBuscarClick()
{
    // Only pending counts of the company's live entry invoices are found; the
    // number is matched as typed against its first four digits.
    QStringList linha;
    if (!kv::EscolheLinhaBuscaParametros(
            QStringLiteral("select nfcod as Codigo, nfnum as numero, nfserie  as serie        ,parcod as Cliente, "
                           "pardes as Razao, nfcadhorario as Dt_Lanc        ,nfvl as valor from nf join par on parcod "
                           "= nfparcod join opnf on opnfcod = nfopnfcod and opnfnat = 'E' and nfsta <> 'EX' join "
                           "entrcega on entrceganfcod = nfcod and entrcegasta = 'P' where cast(nfnum as varchar(4)) "
                           "like :0 and nfempparcod = :1 order by nfcod"),
            QVariantList{CodigoEmpresa}, linha)
        || linha.isEmpty())
        return;
    Abre(linha.first().toInt());
}

void TFormEntrCega::EditProdutoExit()
{
    // The code is resolved only in edit mode with a count. Once a packaging is chosen (embalagem
    // above 0), leaving the field again does nothing until the panel is cleared by launching,
    // deleting or an empty field.
    if (!m_editando || !m_contagem)
        return;
    const QString texto = EditProduto->Text().trimmed();
    if (texto.isEmpty()) {
        limpaPainel();
        return;
    }
    if (m_produto.embalagem > 0)
        return;
    // A code that matches nothing in the invoice clears the panel, shows the out-of-invoice
    // message, beeps and puts the focus back.
    const auto achados = m_contagem->PorCodigoBarras(texto);
    if (achados.empty()) {
        limpaPainel();
        EditProdutoDes->SetText(QString::fromUtf8(kv::MensagemProdutoForaDaNota));
        QApplication::beep();
        EditProduto->SetFocus();
        return;
    }
    if (achados.size() == 1) {
        mostraProduto(achados.front());
    } else {
        // Several packagings of the product in the invoice: the checker
        // chooses the one counted.
        QStringList linha;
        // Lists only packagings of the first match's product that appear in this invoice's items
        // and are available for sale. Column 1 of the chosen row is the packaging code, compared
        // with each candidate's code as decimal text.
        if (!kv::EscolheLinhaBuscaParametros(
                QStringLiteral("select distinct uveprocod as \"Código\", uvecod as \"EmbCod\", prodes as "
                               "\"Descrição\", uvedes as \"Embalagem\", uvecodbar as \"Código_Barras\", proref as "
                               "\"Referência\" from uve join pro on procod = uveprocod join nfi on nfinfcod = :1 and "
                               "nfiprocod = uveprocod and nfiuvecod = uvecod where uveprocod = :2 and uvedispven = "
                               "'S' and prodes like :0 order by uvecod"),
                QVariantList{m_contagem->Nota(), achados.front().produto}, linha)
            || linha.size() < 2) {
            limpaPainel();
            EditProduto->SetFocus();
            return;
        }
        for (const auto &p : achados)
            if (QString::number(p.embalagem) == linha[1])
                mostraProduto(p);
        // No candidate matched the chosen packaging code, so the panel is emptied.
        if (m_produto.embalagem <= 0) {
            limpaPainel();
            return;
        }
    }
    perguntaSeJaContado();
}

void TFormEntrCega::mostraProduto(const kv::ProdutoContado &produto)
{
    m_produto = produto;
    EditProduto->SetText(QString::number(m_produto.produto));
    EditProdutoDes->SetText(m_produto.descricao);
    EditEmbalagemDes->SetText(m_produto.embalagemDes);
}

void TFormEntrCega::perguntaSeJaContado()
{
    // A product already in the count asks what to do. mrAlterar loads its counted quantities with
    // four decimals for editing, mrExcluir removes it, and any other answer just clears the panel.
    const auto contado = m_contagem->ContadoDe(m_produto.produto);
    if (!contado)
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditQtdeDevol->SetText(contado->devolvido.toBr(4));
        EditQtdeConfer->SetText(contado->conferido.toBr(4));
        EditQtdeConfer->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        excluiItem(m_produto.produto);
    limpaPainel();
    EditProduto->SetFocus();
}

void TFormEntrCega::DBGridProdutosDblClick()
{
    // Deleting from the grid needs edit mode, a count, a row and a Yes. The product comes from the
    // grid's current row.
    if (!m_editando || !m_contagem || QueryConferidos.IsEmpty()
        || Mensagem(QStringLiteral("Tem certeza que deseja excluir este registro"), 1) != mrYes)
        return;
    excluiItem(QueryConferidos.FieldByName(QStringLiteral("Produto"))->AsInteger());
}

void TFormEntrCega::excluiItem(int produto)
{
    try {
        m_contagem->ExcluiItem(produto);
        recarrega();
    } catch (const Exception &e) {
        // A failed deletion goes through recusa, which may drop a count that is no longer pending.
        recusa(e.Message());
    }
}

// A refusal shown; a count no longer pending (approved, or its entry
// deleted, on another workstation) is no longer this screen's.
void TFormEntrCega::recusa(const QString &mensagem)
{
    if (m_contagem) {
        // The invoice's pending count is read again. If there is none, or it has another code,
        // this count is dropped before the message is shown.
        const auto atual = kv::EntradaCega::Abre(m_contagem->Nota());
        if (!atual || atual->Codigo() != m_contagem->Codigo())
            largaContagem();
    }
    Mensagem(mensagem, 4);
}

void TFormEntrCega::largaContagem()
{
    m_contagem.reset();
    m_editando = false;
    QueryConferidos.Close();
    limpaPainel();
    habilita();
}

void TFormEntrCega::LancaItem()
{
    if (!m_contagem)
        return;
    try {
        // The quantities are passed as the typed text. On a refusal the panel is kept, so the
        // checker can correct them.
        m_contagem->LancaItem(m_produto.produto, m_produto.embalagem, EditQtdeDevol->Text(), EditQtdeConfer->Text());
        limpaPainel();
        recarrega();
        EditProduto->SetFocus();
    } catch (const Exception &e) {
        QApplication::beep();
        recusa(e.Message());
    }
}

void TFormEntrCega::tbGravarClick()
{
    if (!m_contagem)
        return;
    try {
        EditProduto->SetText(QString());
        // Only a successful save leaves edit mode and reloads the grid. A failure keeps the screen
        // editable unless recusa drops the count.
        m_contagem->Grava();
        m_editando = false;
        recarrega();
        habilita();
    } catch (const Exception &e) {
        recusa(e.Message());
    }
}

void TFormEntrCega::tbAprovarClick()
{
    if (!m_contagem || Mensagem(QStringLiteral("Tem certeza que deseja aprovar essa Entrada Cega ?"), 1) != mrYes)
        return;
    QString motivo;
    try {
        // A failure is only recorded here, so the count is dropped before either message appears.
        m_contagem->Aprova(TituloRotina());
    } catch (const Exception &e) {
        motivo = e.Message();
    }
    // Approved here or elsewhere, the count is no longer this screen's.
    largaContagem();
    if (!motivo.isEmpty())
        Mensagem(motivo, 4);
    else
        Mensagem(QStringLiteral("Entrada Cega aprovada com sucesso"), 8);
}

void TFormEntrCega::tbImprimirClick()
{
    // Printing the mirror needs an open count, and its button is enabled only outside edit mode.
    if (m_contagem)
        m_contagem->ImprimeEspelho();
}

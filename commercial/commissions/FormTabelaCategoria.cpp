/*
 * Builds a category table screen from a DefinicaoTabelaCategoria: toolbar, title, status bar, a
 * header with a hidden code and a description, and an empty group box that the subclass fills.
 * Control passes from the search (Escolhe) to altering through tbAlterarClick and Estado(true).
 * The subclass decides when to leave through tbGravarClick or Desiste. m_alterando and m_codigo
 * are the shared state read by the key and close handlers. MostraCabecalho must record a positive
 * code before Alterar can be enabled.
 */
#include "commercial/commissions/FormTabelaCategoria.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>

namespace kv {

FormTabelaCategoria::FormTabelaCategoria(QWidget *parent, DefinicaoTabelaCategoria definicao)
    : TFormBase(parent), m_def(std::move(definicao))
{
    SetName(m_def.nome);
    SetCaption(m_def.caption);
    SetKeyPreview(true);
    ToolBar1 = BarraPadrao(this,
                           {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                            {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                           53, 36);
    PainelTituloEm(this, m_def.titulo);
    StatusBar1 = BarraEstadoEm(this, {150, 300});
    Corpo = new TPanel(this);
    Corpo->SetName(QStringLiteral("PanelCorpo"));
    Corpo->SetAlign(alClient);
    RotuloEm(Corpo, m_def.rotulo, 8, 4);
    PanelCodigo = new TPanel(Corpo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 22, 200, 22);
    EditCodigo = new TEdit(PanelCodigo);
    // The code edit is never shown. It exists so the search can write the chosen code into it.
    EditCodigo->SetName(QString::fromLatin1(m_def.nomeCodigo));
    EditCodigo->SetVisible(false);
    EditDescricao = CaixaDescricao(Corpo, m_def.nomeDescricao, 212, 22, 400);
    GroupBox1 = new TGroupBox(Corpo, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    // When Localiza returns true, the text it left in the hidden code edit is trimmed and
    // converted before Escolhe gets it.
    tbBuscar->OnClick = [this](TObject *) {
        if (Localiza(nullptr, {EditCodigo}, {EditDescricao}, m_def.sqlBusca, false, true, true))
            Escolhe(StrToInt(EditCodigo->Text().trimmed()));
    };
    // Without ajudaNoBotao the Ajuda button gets no handler here, while F1 still works whenever
    // ajuda is positive.
    if (m_def.ajudaNoBotao)
        tbAjuda->OnClick = [this](TObject *) { ::Application().HelpContext(m_def.ajuda); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { formKeyDown(k); };
    OnKeyPress = [this](TObject *s, QChar &k) { formKeyPress(s, k); };
    OnCloseQuery = [this](TObject *, bool &pode) { formCloseQuery(pode); };
}

FormTabelaCategoria::~FormTabelaCategoria() = default;

void FormTabelaCategoria::MostraCabecalho(int codigo)
{
    // Stored first, because Estado enables Alterar only for a positive m_codigo.
    m_codigo = codigo;
    EditCodigo->SetText(QString::number(codigo));
    EditDescricao->SetText(RetornaValor(m_def.sqlDescricao, codigo).toString());
    // The code is padded to eight digits; for example, 42 shows as " Código => 00000042".
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
}

void FormTabelaCategoria::Estado(bool alterando)
{
    m_alterando = alterando;
    MostraTextoEstado(this, alterando ? QStringLiteral("Alterando") : QStringLiteral("Consultando"), false);
    // Alterar needs both consulting state and a chosen category. Sair and Buscar are off while
    // altering, so leaving then goes through Esc or the close question.
    tbAlterar->SetEnabled(!alterando && m_codigo > 0);
    tbGravar->SetEnabled(alterando);
    tbSair->SetEnabled(!alterando);
    tbBuscar->SetEnabled(!alterando);
    // Descriptions get clInfoBk and entry fields clWindow while altering; both go to clBtnFace
    // otherwise.
    HabilitarControles(Descricoes(), alterando, alterando ? clInfoBk : clBtnFace);
    HabilitarControles(CamposEntrada(), alterando, alterando ? clWindow : clBtnFace);
    HabilitarControlesSemCor(Botoes(), alterando);
    for (QLabel *l : GroupBox1->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        l->setEnabled(alterando);
    // Every change of state empties the entry group.
    LimpaEntrada();
}

void FormTabelaCategoria::LimpaEntrada()
{
    // Only TEdit widgets are cleared; other entry widgets keep their contents.
    for (const QList<QWidget *> &lista : {CamposEntrada(), Descricoes()})
        for (QWidget *w : lista)
            if (auto *e = qobject_cast<TEdit *>(w))
                e->SetText(QString());
}

void FormTabelaCategoria::tbAlterarClick(TObject *)
{
    // Without a chosen category the click does nothing.
    if (m_codigo <= 0)
        return;
    // The state comes first: the first field is enabled only by Estado, and a disabled widget
    // cannot take focus.
    Estado(true);
    PrimeiroCampo()->setFocus();
}

void FormTabelaCategoria::formKeyDown(quint16 &Key)
{
    // Key is zeroed so the press is consumed. Esc closes outright when consulting or with
    // escFecha; otherwise it asks before calling Desiste.
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (!m_alterando || m_def.escFecha)
            Close();
        else if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            Desiste();
    } else if (Key == VK_F1 && m_def.ajuda > 0) {
        // Consumed only when a topic is set, so with ajuda 0 F1 goes on as a normal key.
        Key = 0;
        ::Application().HelpContext(m_def.ajuda);
    }
}

void FormTabelaCategoria::formKeyPress(TObject *Sender, QChar &Key)
{
    // With UltimoCampo null, every key goes to TeclaPressionada.
    if (UltimoCampo && QApplication::focusWidget() == UltimoCampo)
        return;
    TeclaPressionada(Sender, Key);
}

void FormTabelaCategoria::formCloseQuery(bool &CanClose)
{
    // Only altering asks; when consulting, CanClose stays as received.
    if (!m_alterando)
        return;
    // On 6, the save's result decides. On 7, stored rows are dropped and closing goes on. Any
    // other answer cancels the close.
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        // A refused or failed save keeps the screen open with its rows.
        CanClose = tbGravarClick(this);
        break;
    case 7:
        Desiste();
        break;
    default:
        CanClose = false;
    }
}

} // namespace kv

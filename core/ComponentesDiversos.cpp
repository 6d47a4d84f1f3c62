/*
 * Implements the shared screen pieces. TKestEdit recolours itself when it gains or loses the focus
 * and filters keys in DoKeyPress. TWizardPageControl only moves the active page of a page control
 * it does not own. TMemoCRUD keeps the text of its last load or save, so Gravar writes only what
 * changed; Carregar therefore runs before the first Gravar. Message cards are nested TPanels whose
 * names come from one counter shared by every card. Pictures, routine links and document history
 * go through function hooks set by other subsystems. SimulaTeclas turns virtual-key codes into Qt
 * key events.
 */
#include "core/ComponentesDiversos.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormAguarde.h"
#include "core/TMesUtil.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <cmath>

// ---------------------------------------------------------------- TKestEdit

TKestEdit::TKestEdit(QWidget *parent) : TEdit(parent)
{
    SetCharCase(ecUpperCase);
    SetHeight(21);
}

void TKestEdit::DoEnter()
{
    SetColor(TColor(0xC08000));
    Font()->SetColor(clWhite);
    Font()->SetStyle(fsBold);
    TEdit::DoEnter();
}

void TKestEdit::DoExit()
{
    SetColor(clWhite);
    Font()->SetColor(clBlack);
    Font()->SetStyle(0);
    TEdit::DoExit();
}

void TKestEdit::DoKeyPress(QChar &key)
{
    // The base class sees the key first; afterwards a refused key is replaced by character 0.
    TEdit::DoKeyPress(key);
    if (!m_somenteNumeros)
        return;
    // Character 8 is Backspace and 13 is Enter; the comma is the only separator that passes, the
    // full stop does not.
    const bool passa = key == QChar(8) || key == QChar(13) || key == u',' || (key >= u'0' && key <= u'9');
    if (!passa)
        key = QChar(0);
}

// ------------------------------------------------------- TWizardPageControl

TWizardPageControl::TWizardPageControl(TPageControl *pageControl) : m_pageControl(pageControl)
{
    EsconderAbas();
    m_pageControl->SetActivePageIndex(0);
}

void TWizardPageControl::EsconderAbas()
{
    for (int i = 0; i < m_pageControl->PageCount(); ++i)
        m_pageControl->Pages(i)->SetTabVisible(false);
}

void TWizardPageControl::Avancar()
{
    const int atual = m_pageControl->ActivePageIndex();
    if (atual < m_pageControl->PageCount() - 1)
        m_pageControl->SetActivePageIndex(atual + 1);
}

void TWizardPageControl::Voltar()
{
    const int atual = m_pageControl->ActivePageIndex();
    if (atual > 0)
        m_pageControl->SetActivePageIndex(atual - 1);
}

void TWizardPageControl::IrPara(int pagina)
{
    // Tabs are hidden again, so pages added after construction also stay without tabs; pagina is
    // passed on as given.
    EsconderAbas();
    m_pageControl->SetActivePageIndex(pagina);
}

// ---------------------------------------------------------------- TMemoCRUD

TMemoCRUD::TMemoCRUD(TMemo *memo, TField *chave, const QString &sqlSelect, const QString &sqlUpdate)
    : m_memo(memo), m_chave(chave), m_sqlSelect(sqlSelect), m_sqlUpdate(sqlUpdate)
{
}

void TMemoCRUD::Carregar()
{
    // A null or empty key clears the memo without running the select.
    if (m_chave->IsNull() || m_chave->AsString().isEmpty())
        m_memo->Clear();
    else
        m_memo->SetText(RetornaValor(m_sqlSelect, m_chave->AsString()).toString());
    // The loaded text becomes the reference that Gravar compares against.
    m_textoGravado = m_memo->Text();
}

void TMemoCRUD::Gravar()
{
    const QString texto = m_memo->Text();
    // Loading "abc" and saving without an edit issues no update.
    if (texto == m_textoGravado)
        return;
    // The text goes first and the key second, matching the update's two parameters.
    ExecutaSQL(m_sqlUpdate, QVariantList{texto, m_chave->AsString()});
    // The reference changes only after the update returns, so when ExecutaSQL throws, the next
    // Gravar tries again.
    m_textoGravado = texto;
}

// ------------------------------------------------------------ message cards

namespace kv {

std::function<QPixmap(int indice)> ImagemMensagem;
std::function<void(QWidget *formPrincipal, const QString &rotina)> AbreRotinaFormPrincipal;
std::function<void(int documento)> MostraHistoricoDocumento;

int AlturaCartaoMensagem(int textos, int textosLink)
{
    // Three texts and two link texts give 14·2 + 1 + 16 = 45, so 75 px; one text and no links give
    // 1, under 10, so 40 px.
    const long altura = std::lround(14.0 * (textos - 1) + 1 + 8.0 * textosLink);
    return altura < 10 ? 40 : int(altura) + 30;
}

} // namespace kv

namespace componentesdiversos {

// Component names of the cards must never repeat in the program.
int contadorNomes = 0;

QString nomeUnico(const char *prefixo)
{
    // The counter is never reset, so every name gets a new suffix for the life of the program.
    return QString::fromLatin1(prefixo) + QString::number(contadorNomes++);
}

TPanel *painel(QWidget *pai, TAlign alinhamento, int largura, int altura)
{
    auto *p = new TPanel(pai);
    p->SetName(nomeUnico("panel_nao_repetivel_"));
    p->setFrameShape(QFrame::NoFrame);
    p->SetBounds(0, 0, largura, altura);
    p->SetAlign(alinhamento);
    return p;
}

int indiceIcone(int icones)
{
    // Bit 8 is checked before 4, and 4 before 128; with none of them set, -1 means no picture.
    if (icones & 8)
        return 2;
    if (icones & 4)
        return 1;
    if (icones & 128)
        return 0;
    return -1;
}

} // namespace componentesdiversos

void CriaCartaoMensagem(QScrollArea *scrollBox, QWidget *formPrincipal, int icones, const QStringList &links,
                        const QStringList &textos)
{
    using namespace componentesdiversos;
    QWidget *conteudo = scrollBox->widget();
    // The first card creates the content widget and makes it resizable, so the top-aligned cards
    // take the box's width.
    if (!conteudo) {
        conteudo = new QWidget;
        scrollBox->setWidget(conteudo);
        scrollBox->setWidgetResizable(true);
    }
    const int altura = kv::AlturaCartaoMensagem(int(textos.size()), int(links.size()));
    TPanel *cartao = painel(conteudo, alTop, 100, altura);
    cartao->SetColor(clWhite);

    // A 30 px icon column on the left; the client-aligned body takes the rest of the card.
    TPanel *icone = painel(cartao, alLeft, 30, altura);
    auto *imagem = new TLabel(icone);
    imagem->SetName(nomeUnico("image_nao_repetivel_"));
    imagem->SetBounds(0, 0, 20, altura);
    imagem->SetAlign(alLeft);
    const int indice = indiceIcone(icones);
    if (indice >= 0 && kv::ImagemMensagem) {
        const QPixmap figura = kv::ImagemMensagem(indice);
        // A null picture is set as it is; any other is scaled to 20 px wide.
        imagem->setPixmap(figura.isNull() ? figura : figura.scaledToWidth(20, Qt::SmoothTransformation));
    }

    TPanel *corpo = painel(cartao, alClient, 70, altura);
    auto rotulo = [](TPanel *linha, const QString &texto) {
        auto *l = new TLabel(linha, texto);
        l->SetName(nomeUnico("label_nao_repetivel_"));
        // The hint repeats the text, so a caption too long for its row can still be read.
        l->SetHint(texto);
        l->SetAlign(alClient);
        return l;
    };
    for (const QString &texto : textos)
        rotulo(painel(corpo, alTop, 70, 13), texto);
    // Link texts are taken in pairs; an odd last element has no routine and gets no link, so 5
    // texts give 2 links.
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        TLabel *link = rotulo(painel(corpo, alTop, 70, 13), links.at(i));
        link->Font()->SetColor(clBlue);
        link->Font()->SetStyle(fsUnderline);
        link->setCursor(Qt::PointingHandCursor);
        const QString rotina = links.at(i + 1);
        // If the main form is destroyed before the click, the hook receives null instead of a
        // dangling pointer.
        QPointer<QWidget> principal(formPrincipal);
        link->OnClick = [principal, rotina](TObject *) {
            if (kv::AbreRotinaFormPrincipal)
                kv::AbreRotinaFormPrincipal(principal, rotina);
        };
    }
}

// ------------------------------------------------------------ small routines

TFormAguarde *Aguarde(int flags)
{
    // The form is created without a parent; the caller gets the only pointer to it here.
    auto *form = new TFormAguarde;
    if (flags & 2)
        form->SetCaption(QStringLiteral("Processando Dados"));
    else if (flags & 1)
        form->SetCaption(QStringLiteral("Imprimindo Relatório"));
    form->Show();
    // The repaint draws the form at once, before the caller's work keeps the event loop from
    // painting it.
    form->repaint();
    return form;
}

QString NomeMes(int mes)
{
    // "marco" is spelled without the cedilla.
    static const char *const nomes[] = {"janeiro", "fevereiro", "marco",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(nomes[mes - 1]) : QString();
}

void AbreHistoricoDocumento(int documento)
{
    if (!kv::MostraHistoricoDocumento)
        throw Exception(QStringLiteral("O histórico de documentos ainda não está disponível."));
    kv::MostraHistoricoDocumento(documento);
}

bool GarantePasta(const QString &pasta)
{
    // QDir::mkdir makes one level only, so the parent must already exist.
    return QFileInfo(pasta).isDir() || QDir().mkdir(pasta);
}

QString NomeMesPasta(int mes)
{
    // The folders carry the month's name as titles show it.
    return TMesUtil::NomeMes(mes);
}

void PastaXMLEntradas(QString &pasta, const QDate &data)
{
    const QString instalacao =
        RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod = :0"), CodigoEmpresa)
            .toString();
    // The year is padded to four digits, and the month name comes from NomeMesPasta.
    const QStringList niveis{QStringLiteral("XML_AUTOMATICO"), QString::number(CodigoEmpresa),
                             QStringLiteral("%1").arg(data.year(), 4, 10, QLatin1Char('0')),
                             NomeMesPasta(data.month()), QStringLiteral("ENTRADAS")};
    // A folder that cannot be made gives no path at all, so no caller writes
    // files into a place that does not exist; without an installation folder
    // the levels would land in whatever folder the program runs from.
    pasta.clear();
    if (instalacao.trimmed().isEmpty())
        return;
    QString caminho = instalacao;
    for (const QString &nivel : niveis) {
        // Each level is made before the next is joined, because GarantePasta cannot create
        // parents; the first failure leaves pasta empty.
        caminho = QDir(caminho).filePath(nivel);
        if (!GarantePasta(caminho))
            return;
    }
    pasta = caminho;
}

namespace componentesdiversos {

int teclaQt(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt's codes of letters and digits are their ASCII codes
    // F1 to F12 are consecutive in both code sets, so the offset maps them directly.
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    // An unmapped code still gets sent, as Key_unknown.
    default: return Qt::Key_unknown;
    }
}

Qt::KeyboardModifier modificador(int tecla)
{
    switch (tecla) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

QString textoTecla(int tecla, Qt::KeyboardModifiers mods)
{
    // With Ctrl or Alt held, the event carries no text.
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    if (tecla >= 'A' && tecla <= 'Z')
        return QString(QChar(mods & Qt::ShiftModifier ? tecla : tecla + 32));
    if (tecla >= '0' && tecla <= '9')
        return QString(QChar(tecla));
    switch (tecla) {
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    default: return {};
    }
}

void envia(QEvent::Type tipo, int tecla, Qt::KeyboardModifiers mods)
{
    // Like keys typed by the user, they go to whatever has the focus now.
    QObject *alvo = QApplication::focusObject();
    if (!alvo)
        return;
    // The event lives on the stack, and sendEvent delivers it before returning.
    QKeyEvent evento(tipo, tecla, mods, textoTecla(tecla, mods));
    QCoreApplication::sendEvent(alvo, &evento);
}

} // namespace componentesdiversos

void SimulaTeclas(const QVariant &teclas)
{
    using namespace componentesdiversos;
    QList<int> codigos;
    // Either a list of codes or a single code.
    if (teclas.typeId() == QMetaType::QVariantList) {
        for (const QVariant &v : teclas.toList())
            codigos << teclaQt(v.toInt());
    } else {
        codigos << teclaQt(teclas.toInt());
    }
    Qt::KeyboardModifiers mods;
    for (int tecla : codigos) {
        // Modifiers build up as keys go down: for Shift then 'A', Shift is pressed with
        // ShiftModifier, and 'A' is pressed with Shift and the text "A".
        mods |= modificador(tecla);
        envia(QEvent::KeyPress, tecla, mods);
    }
    for (qsizetype i = codigos.size() - 1; i >= 0; --i) {
        const int tecla = codigos.at(i);
        envia(QEvent::KeyRelease, tecla, mods);
        // A key's release still carries its own modifier; the modifier is dropped only afterwards.
        mods &= ~Qt::KeyboardModifiers(modificador(tecla));
    }
}

kv::Decimal Proporcional(const kv::Decimal &valor, const kv::Decimal &parte, const kv::Decimal &total)
{
    // A zero total returns the default Decimal instead of dividing.
    if (total == kv::Decimal())
        return {};
    // Multiplying first keeps the digits a division by the total would drop.
    return valor * parte / total;
}

void TextoRave(QPainter *relatorio, const QString &texto, const QFont &fonte, double linha, double coluna,
               QChar alinhamento)
{
    // The width is measured on the painter's device, so the placement matches that device's
    // resolution.
    const double largura = QFontMetricsF(fonte, relatorio->device()).horizontalAdvance(texto);
    double x;
    // For text 40 wide at column 100: "c" starts at 80, "d" at 60, "e" at 100.
    if (alinhamento == u'c')
        x = coluna - largura / 2;
    else if (alinhamento == u'd')
        x = coluna - largura;
    else if (alinhamento == u'e')
        x = coluna;
    else
        return;
    // save and restore keep the font the caller had set on the painter.
    relatorio->save();
    relatorio->setFont(fonte);
    relatorio->drawText(QPointF(x, linha), texto);
    relatorio->restore();
}

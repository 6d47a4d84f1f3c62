/*
 * Builds a custom report's filter panel from its definition and reads the user's choices back.
 * CriaFiltros makes one widget object for each item whose class is one of five known kinds.
 * DesenhaFiltros deletes the panel's controls and has each widget create its own through the
 * shared TCriadorComponentes, which checks each control name first, so a bad or repeated filter
 * name stops the drawing with an exception. RetornaParametros asks each widget, in item order, for
 * its name and value. Widgets hold their controls through QPointer, so a control deleted by
 * LimpaControles reads as null and yields an empty value or -1.
 */
#include "reports/TCriadorFiltrosJasper.h"
#include "core/DataServidor.h"

#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/TDadosRelatorioJasper.h"

#include <QPointer>
#include <QRegularExpression>

// --- controls -----------------------------------------------------------

TCriadorComponentes::TCriadorComponentes(QWidget *dono, QWidget *pai) : m_dono(dono), m_pai(pai) {}

// The panel check ignores case, so "Editcliente" is refused when "EditCliente" already exists;
// only the panel's direct children are compared.
void TCriadorComponentes::confereNome(const QString &nome) const
{
    // The full control name must match, prefix included: "EditCliente_2" passes, while "Edit
    // Cliente" and "2Edit" are refused.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identificador.match(nome).hasMatch())
        throw Exception(QStringLiteral("O nome do filtro gera o nome de componente inválido \"%1\": use só letras, "
                                       "dígitos e \"_\", começando por letra.")
                            .arg(nome));
    for (QObject *o : m_pai->children())
        if (o->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Já existe um componente com o nome \"%1\": o nome do filtro se repete.")
                                .arg(nome));
}

// Every control is created here. The name is checked before the control exists, so a refused name
// leaves nothing on the panel. The new control's parent is the panel, not the form.
template <class T>
T *TCriadorComponentes::novo(const QString &nome)
{
    confereNome(nome);
    T *controle = new T(m_pai);
    controle->SetName(nome);
    controle->SetVisible(true);
    return controle;
}

TLabel *TCriadorComponentes::CriaLabel(const QString &nome, const QString &caption, int left, int top)
{
    auto *label = novo<TLabel>(nome);
    label->SetCaption(caption);
    label->move(left, top);
    // Sizes the label to its caption, so its height is known to Altura.
    label->adjustSize();
    return label;
}

TBitBtn *TCriadorComponentes::CriaBotao(const QString &nome, int left, int top)
{
    auto *botao = novo<TBitBtn>(nome);
    // Fixed 24 by 21 size; the lookup places its description edit from this width.
    botao->SetBounds(left, top, 24, 21);
    return botao;
}

TEdit *TCriadorComponentes::CriaEdit(const QString &nome, int left, int top, int width, int cor)
{
    auto *edit = novo<TEdit>(nome);
    // Every single-line control is 21 high, so a filter's edit, button and description share one
    // row.
    edit->SetBounds(left, top, width, 21);
    edit->SetText(QString());
    edit->SetColor(TColor(cor));
    return edit;
}

TDateTimePicker *TCriadorComponentes::CriaData(const QString &nome, int left, int top, int width, int cor)
{
    auto *data = novo<TDateTimePicker>(nome);
    data->SetBounds(left, top, width, 21);
    data->SetColor(TColor(cor));
    return data;
}

TComboBox *TCriadorComponentes::CriaCombo(const QString &nome, int left, int top, int width, const QStringList &itens)
{
    auto *combo = novo<TComboBox>(nome);
    combo->SetStyle(csDropDownList);
    combo->SetItems(itens);
    // Starts with nothing chosen; TFCampoSelecao then chooses the first item when there is one.
    combo->SetItemIndex(-1);
    combo->SetBounds(left, top, width, 21);
    return combo;
}

TRadioGroup *TCriadorComponentes::CriaRadio(const QString &nome, int left, int top, int width, int height, int colunas,
                                            const QString &caption, const QStringList &itens)
{
    auto *radio = novo<TRadioGroup>(nome);
    radio->SetCaption(caption);
    radio->SetColumns(colunas);
    radio->SetItems(itens);
    // The first item is chosen by default, so the parameter is "0" unless the list is empty, when
    // it is "-1".
    radio->SetItemIndex(itens.isEmpty() ? -1 : 0);
    radio->SetBounds(left, top, width, height);
    return radio;
}

// --- widgets ------------------------------------------------------------

TFiltroJasper::TFiltroJasper(const TItemRelatorioJasper &item, TCriadorComponentes &criador)
    : m_nome(item.Nome()), m_item(item), m_criador(criador)
{
}

TFiltroJasper::~TFiltroJasper() = default;

// The text is trimmed before conversion: " 120 " gives 120, while "12px" or "" give the fallback.
int TFiltroJasper::inteiro(const char *propriedade, int senao) const
{
    bool ok = false;
    const int n = texto(propriedade).trimmed().toInt(&ok);
    return ok ? n : senao;
}

TLabel *TFiltroJasper::criaRotulo(int x, int y) const
{
    return m_criador.CriaLabel(QStringLiteral("Label") + m_nome, texto("Rotulo"), x, y);
}

TFJParamValor TFiltroJasper::indice(int item) const
{
    return {m_nome, QString::number(item)};
}

QString TFiltroJasper::texto(const char *propriedade) const
{
    const QString nome = QString::fromLatin1(propriedade);
    // A property the item's class lacks reads as empty instead of raising as LePropriedade does,
    // so such a property falls back to inteiro's default.
    return m_item.TemPropriedade(nome) ? m_item.LePropriedade(nome) : QString();
}

namespace {

// One entry per line, accepting CR LF or LF. Empty text gives no items, where a split would give
// one empty item. "A\r\nB\r\n" gives A and B.
QStringList linhas(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList r = t.split(u'\n');
    // Only one trailing empty entry is dropped: "A\n\n" gives A and an empty item.
    if (r.last().isEmpty())
        r.removeLast();
    return r;
}

class TFCampoValor : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void CriaComponentes() override
    {
        // The label sits at PosX/PosY, and the control sits 15 pixels below it.
        const int x = inteiro("PosX"), y = inteiro("PosY");
        m_label = criaRotulo(x, y);
        m_edit = m_criador.CriaEdit(QStringLiteral("Edit") + m_nome, x, y + 15, inteiro("Largura"), clWhite);
        auto *cores = new TCompCtrl(m_edit);
        // Only the exact text "S" turns on digits-only input; "s" or "Sim" leave it off.
        if (texto("SomenteNumero") == QLatin1String("S"))
            cores->AceitarDigitos();
    }
    // Edit height plus label height plus the 15-pixel gap; a control already deleted counts as 0.
    int Altura() const override { return (m_edit ? m_edit->height() : 0) + (m_label ? m_label->height() : 0) + 15; }
    TFJParamValor ParametroValor() const override { return {m_nome, m_edit ? m_edit->Text() : QString()}; }

private:
    QPointer<TLabel> m_label = nullptr;
    QPointer<TEdit> m_edit = nullptr;
};

class TFCampoData : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void CriaComponentes() override
    {
        const int x = inteiro("PosX"), y = inteiro("PosY");
        criaRotulo(x, y);
        m_data = m_criador.CriaData(QStringLiteral("DTP") + m_nome, x, y + 15, 100, clWhite);
        m_data->SetDate(DataServidor());
        new TCompCtrl(m_data);
    }
    TFJParamValor ParametroValor() const override
    {
        // Fixed year-month-day form with zero padding, independent of the screen's locale; an
        // empty text when the picker is gone.
        return {m_nome, m_data ? m_data->Date().toString(QStringLiteral("yyyy-MM-dd")) : QString()};
    }

private:
    QPointer<TDateTimePicker> m_data = nullptr;
};

class TFCampoSelecao : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void CriaComponentes() override
    {
        const int x = inteiro("PosX"), y = inteiro("PosY");
        criaRotulo(x, y);
        const QStringList itens = linhas(texto("Itens"));
        m_combo = m_criador.CriaCombo(QStringLiteral("ComboBox") + m_nome, x, y + 15, inteiro("Largura"), itens);
        // CriaCombo leaves no selection, so the first item is chosen here; the default parameter
        // is then "0".
        if (!itens.isEmpty())
            m_combo->SetItemIndex(0);
        new TCompCtrl(m_combo);
    }
    TFJParamValor ParametroValor() const override
    {
        // The value is the chosen position, not its text: the third item gives "2".
        return indice(m_combo ? m_combo->ItemIndex() : -1);
    }

private:
    QPointer<TComboBox> m_combo = nullptr;
};

class TFCampoRadio : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void CriaComponentes() override
    {
        // The group's own caption takes the place of a separate label, so the group starts at PosY
        // with no 15-pixel offset. Altura defaults to 20 and QtdeColunas to 1 when empty.
        m_radio = m_criador.CriaRadio(QStringLiteral("Radio") + m_nome, inteiro("PosX"), inteiro("PosY"),
                                      inteiro("Largura"), inteiro("Altura", 20), inteiro("QtdeColunas", 1),
                                      texto("Rotulo"), linhas(texto("Itens")));
        new TCompCtrl(m_radio);
    }
    TFJParamValor ParametroValor() const override
    {
        return indice(m_radio ? m_radio->ItemIndex() : -1);
    }

private:
    QPointer<TRadioGroup> m_radio = nullptr;
};

class TFCampoBusca : public TFiltroJasper
{
public:
    using TFiltroJasper::TFiltroJasper;
    void CriaComponentes() override
    {
        const int x = inteiro("PosX"), y = inteiro("PosY");
        criaRotulo(x, y);
        m_codigo = m_criador.CriaEdit(QStringLiteral("EditCod") + m_nome, x, y + 15, inteiro("Largura"), clWhite);
        // The button goes 2 pixels right of the code edit, and the description goes 4 pixels right
        // of the button. With PosX 10 and Largura 60, the button is at 72 and the description at
        // 72+24+4 = 100.
        TBitBtn *botao = m_criador.CriaBotao(QStringLiteral("bb") + m_nome, x + m_codigo->width() + 2, y + 15);
        // Tabbing skips the button and the description, so only the code edit takes focus by tab.
        botao->SetTabStop(false);
        TEdit *descricao = m_criador.CriaEdit(QStringLiteral("EditDes") + m_nome, botao->x() + botao->width() + 4,
                                              y + 15, inteiro("Largura2"), clInfoBk);
        descricao->SetTabStop(false);
        new TCompCtrl(m_codigo);
        // The lookup belongs to its code edit and goes with it.
        new TCriadorLookup(m_codigo, {descricao}, botao, TCriadorSQL(texto("SQL")).Provedor());
    }
    // The parameter is the typed code, not the description the lookup fills in.
    TFJParamValor ParametroValor() const override { return {m_nome, m_codigo ? m_codigo->Text() : QString()}; }

private:
    QPointer<TEdit> m_codigo = nullptr;
};

} // namespace

// --- builder ------------------------------------------------------------

TCriadorFiltrosJasper::TCriadorFiltrosJasper(QWidget *dono, QWidget *pai) : m_criador(dono, pai) {}

TCriadorFiltrosJasper::~TCriadorFiltrosJasper() = default;

void TCriadorFiltrosJasper::CriaFiltros(const TDadosRelatorioJasper &definicao)
{
    // The old widgets are dropped. Each widget keeps references to its item and to m_criador, so
    // the definition must outlive them. An item with any other class, including the base class,
    // gets no widget, and a missing class entry reads as empty, so there may be fewer parameters
    // than items.
    m_filtros.clear();
    for (size_t i = 0; i < definicao.Items.size(); ++i) {
        const TItemRelatorioJasper &item = *definicao.Items[i];
        const QString classe = definicao.ClasseItems.value(int(i));
        if (classe == QLatin1String("TItemCampoValor"))
            m_filtros.push_back(std::make_unique<TFCampoValor>(item, m_criador));
        else if (classe == QLatin1String("TItemCampoData"))
            m_filtros.push_back(std::make_unique<TFCampoData>(item, m_criador));
        else if (classe == QLatin1String("TItemCampoSelecao"))
            m_filtros.push_back(std::make_unique<TFCampoSelecao>(item, m_criador));
        else if (classe == QLatin1String("TItemCampoRadio"))
            m_filtros.push_back(std::make_unique<TFCampoRadio>(item, m_criador));
        else if (classe == QLatin1String("TItemCampoBusca"))
            m_filtros.push_back(std::make_unique<TFCampoBusca>(item, m_criador));
    }
}

void TCriadorFiltrosJasper::LimpaControles()
{
    // Only direct children are scanned; controls nested inside them go with their parents.
    const QList<QWidget *> controles = m_criador.Pai()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Only the program's controls: a panel keeps private widgets of its own
    // (its caption).
    for (QWidget *c : controles)
        if (dynamic_cast<TControl *>(c))
            delete c;
}

void TCriadorFiltrosJasper::DesenhaFiltros()
{
    // Clearing first matters: the controls of an earlier draw would otherwise make confereNome
    // refuse the same names as repeated.
    LimpaControles();
    for (const auto &filtro : m_filtros)
        filtro->CriaComponentes();
}

// One parameter per widget, in the order CriaFiltros created them.
QList<TFJParamValor> TCriadorFiltrosJasper::RetornaParametros() const
{
    QList<TFJParamValor> r;
    for (const auto &filtro : m_filtros)
        r << filtro->ParametroValor();
    return r;
}

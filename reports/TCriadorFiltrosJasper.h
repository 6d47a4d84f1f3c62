#pragma once
// The builder of a custom report's filter screen: from a filter definition
// it places, on a panel, one widget per item (a labelled edit, a date, a
// combo, a radio group or a code lookup) and reads back what the user chose
// as the report's parameters, one per widget, in item order.

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TRadioGroup;
class TItemRelatorioJasper;
class TDadosRelatorioJasper;

// One parameter of a run: the filter's Nome and the chosen value.
struct TFJParamValor {
    QString Nome;
    QString Valor;
};

// Creates the controls of the widgets: owned by the form, placed on the
// panel, named and visible.
class TCriadorComponentes
{
public:
    TCriadorComponentes(QWidget *dono, QWidget *pai);

    TLabel *CriaLabel(const QString &nome, const QString &caption, int left, int top);
    TBitBtn *CriaBotao(const QString &nome, int left, int top);
    TEdit *CriaEdit(const QString &nome, int left, int top, int width, int cor);
    TDateTimePicker *CriaData(const QString &nome, int left, int top, int width, int cor);
    TComboBox *CriaCombo(const QString &nome, int left, int top, int width, const QStringList &itens);
    TRadioGroup *CriaRadio(const QString &nome, int left, int top, int width, int height, int colunas,
                           const QString &caption, const QStringList &itens);

    QWidget *Pai() const { return m_pai; }

private:
    // A control name must be an identifier and unique on the panel; a bad
    // one is refused with the filter's name.
    void confereNome(const QString &nome) const;
    template <class T>
    T *novo(const QString &nome);

    QWidget *m_dono;
    QWidget *m_pai;
};

class TFiltroJasper
{
public:
    TFiltroJasper(const TItemRelatorioJasper &item, TCriadorComponentes &criador);
    virtual ~TFiltroJasper();

    virtual void CriaComponentes() = 0;
    virtual int Altura() const { return 0; }
    virtual TFJParamValor ParametroValor() const = 0;

    QString Nome() const { return m_nome; }

protected:
    // PosX, PosY, Largura and the like: the text as a whole number, 0 when
    // empty or not a number (or the fallback given).
    int inteiro(const char *propriedade, int senao = 0) const;
    QString texto(const char *propriedade) const;
    // The label "Label"+Nome with the caption Rotulo.
    TLabel *criaRotulo(int x, int y) const;
    // The chosen item's position as the value (-1 when none).
    TFJParamValor indice(int item) const;

    QString m_nome;
    const TItemRelatorioJasper &m_item;
    TCriadorComponentes &m_criador;
};

class TCriadorFiltrosJasper
{
public:
    TCriadorFiltrosJasper(QWidget *dono, QWidget *pai);
    ~TCriadorFiltrosJasper();

    // One widget per item whose class names a filter; no control yet.
    void CriaFiltros(const TDadosRelatorioJasper &definicao);
    // Frees every control of the panel.
    void LimpaControles();
    // Clears the panel and creates every widget's controls.
    void DesenhaFiltros();
    QList<TFJParamValor> RetornaParametros() const;

    const std::vector<std::unique_ptr<TFiltroJasper>> &Filtros() const { return m_filtros; }

private:
    TCriadorComponentes m_criador;
    std::vector<std::unique_ptr<TFiltroJasper>> m_filtros;
};

#pragma once
// The customers that bought nothing for a number of days, restricted by who
// sells to them and by what they would have bought. Two screens run the same
// report: one through the local viewer, one through the report web service
// with the result inside the form.

#include "reports/TFormBaseRelJasper.h"
#include "reports/TFormRelFiltro.h"

#include <vector>

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TEdit;

class TFormRelClienteSemVenda : public TFormRelFiltro
{
    Q_OBJECT
public:
    explicit TFormRelClienteSemVenda(QWidget *parent = nullptr);

protected:
    QString Relatorio() const override { return QStringLiteral("kv_cliente_sem_venda"); }
    void Parametros(ParametrosRelatorio &p) override;
};

class TFormRelCliSemVen : public TFormBaseRelJasper
{
    Q_OBJECT
public:
    explicit TFormRelCliSemVen(QWidget *parent = nullptr);

    TComboBox *cbDiasSemVenda;

    void FormCreate(TObject *Sender);
    void tbGerarClick(TObject *Sender) override;
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;
    TCriadorLookup *LookupDe(const QString &filtro) const;

private:
    struct Filtro {
        QString filtro;
        TEdit *codigo;
        TEdit *descricao;
        TBitBtn *botao;
        TCriadorLookup *lookup = nullptr;
    };
    std::vector<Filtro> m_filtros;
};

extern TFormRelClienteSemVenda *FormRelClienteSemVenda;
extern TFormRelCliSemVen *FormRelCliSemVen;

#pragma once
// The filter definition of a custom report: its name, its XML file, the
// report to run and the ordered filter items, each of a class that says
// which control the run screen builds for it. Kept as an XML file (and, by
// the custom reports' data module, in the database as that file's text).
//
// Every property of an item is text, numbers included; an item's class
// fixes which properties it has and their stored order.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TItemRelatorioJasper
{
public:
    virtual ~TItemRelatorioJasper();

    QString ClassName() const { return m_classe; }
    // The properties of the class, in their stored order.
    const QStringList &Propriedades() const { return m_nomes; }
    bool TemPropriedade(const QString &nome) const { return m_nomes.contains(nome); }

    // Sets or reads a property; an unknown name raises.
    virtual void DefinePropriedade(const QString &propriedade, const QString &valor);
    virtual QString LePropriedade(const QString &propriedade) const;

    QString Nome() const { return LePropriedade(QStringLiteral("Nome")); }

    // The item of a class name; null for a name that is not an item class.
    static std::unique_ptr<TItemRelatorioJasper> Cria(const QString &classe);
    static QStringList ClassesRegistradas();

protected:
    TItemRelatorioJasper(const QString &classe, const QStringList &adicionais);

private:
    QString m_classe;
    QStringList m_nomes;
    QStringList m_valores;
};

// The kind name shown to the user ("Indefinido" for an unknown class).
QString DescricaoTipoItem(const TItemRelatorioJasper *item);

class TDadosRelatorioJasper
{
public:
    TDadosRelatorioJasper();
    ~TDadosRelatorioJasper();

    QString Nome;
    QString Arquivo;
    QString Jasper;
    QStringList ClasseItems;
    std::vector<std::unique_ptr<TItemRelatorioJasper>> Items;

    // Appends an item of the class; an unknown class raises
    // "Classe Não Registrada. " and the name.
    TItemRelatorioJasper *AdicionaItem(const QString &classe);
    TItemRelatorioJasper *AdicionaCampoValor();
    TItemRelatorioJasper *AdicionaCampoData();
    TItemRelatorioJasper *AdicionaCampoBusca();
    TItemRelatorioJasper *AdicionaCampoSelecao();
    TItemRelatorioJasper *AdicionaCampoRadio();

    // The first item of that exact name, or null.
    TItemRelatorioJasper *LocalizaItem(const QString &nome) const;
    void RemoveItem(const QString &nome);
    void SobeItem(const QString &nome);
    void DesceItem(const QString &nome);
    void AtualizaClasseItems();

    // The XML file. Reading refuses document type declarations and files
    // above the size limit, and replaces the whole definition.
    void GravaArquivo(const QString &arquivo) const;
    void CarregaArquivo(const QString &arquivo);
    QByteArray TextoXML() const;
    void CarregaTextoXML(const QByteArray &xml);

    static constexpr qint64 kTamanhoMaximo = 4 * 1024 * 1024;
};

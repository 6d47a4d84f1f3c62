#pragma once
// The taxpayer register query (ConsCad) and its reply.

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TConsCad
{
public:
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // Exactly one of IE, CNPJ and CPF is sent, in that order of preference;
    // the CPF element also when all three are empty.
    QString GerarXML() const;
};

// One register entry of the reply.
class TInfCadCollectionItem
{
public:
    QString IE;
    QString CNPJ;
    QString CPF;
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    QDateTime dIniAtiv;
    QDateTime dUltSit;
    QDateTime dBaixa;
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString CEP;
};

class TInfCadCollection
{
public:
    int Count() const { return static_cast<int>(m_itens.size()); }
    TInfCadCollectionItem *GetItem(int Index) const { return m_itens.at(static_cast<std::size_t>(Index)).get(); }
    TInfCadCollectionItem *New();
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TInfCadCollectionItem>> m_itens;
};

class TRetConsCad;

// The log lines of a taxpayer-register answer, the same for every document
// kind.
QString MensagemLogConsultaCadastro(const QString &versao, const QString &verAplic, int cStat, const QString &xMotivo,
                                    int cUF, const QDateTime &dhCons);

class TRetConsCad
{
public:
    QString XmlResposta;

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QDateTime dhCons;
    int cUF = 0;
    TInfCadCollection InfCad;

    // Short CNPJs and CPFs come back left-padded with zeros.
    bool LerXml();
};

#pragma once
// Generates a complete payroll from the rows on screen: per marked employee
// up to seven payables (net salary, employee and employer social security,
// the employer's three vouchers and the severance fund), each on the account
// the account configuration gives it, pending without documents when the
// company approves its payables. One transaction, as the simple payroll's.

#include <QObject>
#include <QString>

#include <functional>

class TDMDocCDE;
class TDMFolhaPagamentoCompleta;

class TServicoGerarFolhaPagamentoCompleta : public QObject
{
public:
    explicit TServicoGerarFolhaPagamentoCompleta(TDMFolhaPagamentoCompleta *folha, QObject *dono = nullptr);

    std::function<void(const QString &, int)> OnMensagem;
    void Gerar();

private:
    void Mensagem(const QString &texto) const;

    TDMFolhaPagamentoCompleta *m_folha;
    TDMDocCDE *m_documentos;
};

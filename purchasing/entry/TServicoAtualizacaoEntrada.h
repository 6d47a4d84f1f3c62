#pragma once
// Releases entry invoices to stock and costs: the quantity the entry's
// stock posting held as blocked is freed, the product's last purchase and
// last entry and its costs and average costs are written, a transfer gets
// the NF-e key and protocol of the invoice its sender issued, and the
// invoice moves from 'NA' to 'SA'. The checks of lots and of the transfers'
// NF-e run before anything is written; the writes run in one transaction of
// TControleTransacao, which is the caller's when it owns one (the goods
// entry save).
//
// The average costs go through the one average-cost routine
// (`kv::LancaCustoMedio`): each line's units weighed against the stock before
// the entry (the save's posting already holds the entry's units) at the
// averages before it, and recorded so that the entry's deletion undoes them.
//
// An invoice another workstation released meanwhile is left alone: the move
// to 'SA' is one conditional update, and only the invoice that moved releases
// its stock, so a blocked quantity is freed once.

#include <QString>

#include <vector>

class TServicoAtualizacaoEntrada
{
public:
    struct TNFEInfo {
        QString Chave, Protocolo, DataRecebimento, MensagemProtocolo, Ambiente, VersaoAplicativo, DigestValue,
            StatusProtocolo;
    };
    struct TNota {
        int Codigo = 0;
        int Numero = 0;
        QString Serie;
        int Parceiro = 0;
        int Operacao = 0;
        QString TipoOperacao;
        TNFEInfo NFEInfo;
    };

    void AdicionaNota(int Codigo, int Numero, const QString &Serie, int Parceiro, int Operacao,
                      const QString &TipoOperacao);
    // Every failure is raised with the message the caller shows.
    void Atualiza(bool AtualizaCusto, bool VerificaNFe);

    const std::vector<TNota> &Notas() const { return m_notas; }

private:
    void validaLotes() const;
    void carregaDadosNFe();
    void validaEnvioNFe() const;
    void gravaDadosNFe() const;
    void liberaEstoque(bool atualizaCusto) const;

    std::vector<TNota> m_notas;
};

#pragma once
// The supplier's NF-e XML captured into an entry from a purchase order,
// without the window: the checks of the note against the database, the
// quantities the note meets written into the order lines, the entry
// calculated from the order, a copy of the note taken from the XML, and the
// comparison of the two, field by field, whose differences are reported and
// whose XML values are taken. Every step writes into the HTML report.
//
// The note stays loaded until the next capture, so that the save keeps its
// file.

#include "core/RotinasDominio.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

namespace kv {

class RelatorioXMLPedido;

class CapturaXMLPedido
{
public:
    explicit CapturaXMLPedido(RelatorioXMLPedido &relatorio);
    ~CapturaXMLPedido();
    CapturaXMLPedido(const CapturaXMLPedido &) = delete;
    CapturaXMLPedido &operator=(const CapturaXMLPedido &) = delete;

    // --- what the screen gives
    int Empresa = 0;
    // The recipient of another company: a warning box.
    std::function<void(const QString &)> Aviso;
    std::function<void(int maximo)> IniciaProgresso;
    std::function<void()> Progresso;

    // The entry being inserted and the order it comes from.
    struct Destino {
        TDataSet *nota = nullptr;
        TDataSet *itens = nullptr;
        TDataSet *parcelas = nullptr;
        TDataSet *linhasPedido = nullptr;
        int pedido = 0;
        // The entry calculated from the order lines with a received
        // quantity.
        std::function<void()> calculaNota;
    };

    int Criticas = 0;
    // The note copied from the XML: header and items, by the entry's
    // column names; never written to the database.
    QVariantMap XMLNota;
    std::vector<QVariantMap> XMLItens;

    // Loads the file (refusing what is not an NF-e), checks it and, when the
    // checks pass, fills the entry. True when the capture went through.
    // Errors reading the file or the database are raised.
    bool Captura(const QString &arquivo, const Destino &d);

    bool CriticaXML(int parceiroPedido);
    // False when an order line would receive more than was ordered (the
    // line's own check refused it).
    bool PreencheQuantidadesAtendidas(const Destino &d);
    void InsereNotaXML(const Destino &d);
    void ConfrontaNotaPedido(const Destino &d);

    QString XMLCarregado() const;
    void Descarta();

private:
    struct Nota;
    std::unique_ptr<Nota> m_nota;
    RelatorioXMLPedido &m_relatorio;
    void adiciona(const QString &fragmento);
    void passo();
    void preencheParcelasXML(const Destino &d);
};

// The label the comparison shows for an entry column: its display label,
// or the column's name when it has none.
QString RotuloConfronto(const QString &coluna);

} // namespace kv
